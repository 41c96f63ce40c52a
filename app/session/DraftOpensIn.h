#pragma once

// Where a draft of unsent edits loads back: into the sheet ("Změny", "Načíst ze
// souboru…"), or into the settings editor when it holds edits no widget of the sheet
// shows (or no sheet matched).
enum class DraftOpensIn { Sheet, SettingsEditor };
