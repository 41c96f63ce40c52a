#pragma once

class QCoreApplication;

// Qt's own texts in Czech: the file dialogs ("Složka", "Název souboru", the column
// headers and dates), the edits' context menu ("Zpět", "Vybrat vše") and the standard
// buttons. Qt's translations come with the system (Debian's qt6-translations-l10n);
// without them Qt speaks English and the program goes on.
namespace QtTranslations {

// True when Qt's Czech translation was found and installed.
bool installCzech(QCoreApplication& application);

} // namespace QtTranslations
