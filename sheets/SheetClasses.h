#pragma once

// Registers the widget classes that sheets may name (its one list is in the .cpp)
// with their ancestors. The main window calls it once at start-up; calling it again
// changes nothing.
void RegisterSheetClasses();
