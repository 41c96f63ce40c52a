#pragma once

#include <QFont>
#include <QString>

class QApplication;

// The look every window of the program shares: the Fusion style (or the style
// named by Qt's own -style option), with its pixmap names kept from growing
// (SharedPaletteStyle.h). Sheets are laid out in pixels for "MS Sans Serif" 8 pt,
// drawn with Liberation Sans (or DejaVu Sans) at 11 pixels: their windows keep
// that font. The program's own windows take the system's font where it is larger,
// and grow with it. Hidden windows never end the program: only closing the main
// window does.
void SetUpApplicationStyle(QApplication& application, const QString& styleName = QString());

// The font sheets are laid out for.
QFont SheetFont();
// The font of the program's own windows: the system's, or the sheet font where the
// system's takes no more room. The sheet font until SetUpApplicationStyle has run.
QFont ProgramFont();
// What sheets' windows are given: the application's font while that is the sheet
// font (or nothing has set the program font), else the sheet font.
QFont SheetWindowFont();
// How much more room the program font's text takes than the sheet font's (1 or
// more), in line height or letter width: what the program's own pixel layouts grow by.
double ProgramFontScale();
