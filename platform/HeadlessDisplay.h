#pragma once

// Runs without a screen (the check mode, the tests) draw on Qt's offscreen platform.
namespace HeadlessDisplay {

// Chooses the offscreen platform for the application about to be made, with the
// system's fonts (see useSystemFonts).
void use();

// Makes the offscreen platform, once the application is made, find the system's
// fonts. On Windows it reads fonts only from one folder, by default one of Qt's own
// that an installed program lacks: it is pointed at the system's font folder unless
// QT_QPA_FONTDIR names one already, and its system font, "Sans Serif", which no
// Windows font is called, stands for the system's own sans serif faces. Elsewhere
// the system's font configuration answers, and nothing changes.
void useSystemFonts();

} // namespace HeadlessDisplay
