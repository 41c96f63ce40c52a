/*
 * Builds the rows of the changes page by comparing the device document with a baseline, either the
 * configuration as received or a stored file. pageSource gives the page two callbacks bound to
 * this object, so it must outlive the Source they form. rows takes the bound states from the sheet
 * and appends cached unbound ones, and save writes what Set would write. The cache and the loaded
 * stored file are dropped together when the page reports a change or names another file.
 */
#include "app/session/ChangesSource.h"

#include "app/session/ReceivedConfiguration.h"
#include "app/session/SheetSide.h"
#include "platform/Error.h"
#include "sheets/SettingChanges.h"

ChangesPage::Source ChangesSource::pageSource() {
    return {
        .rows =
            [this](const QString& storedFile, bool documentChanged) {
                std::vector<ChangesPage::Row> shown;
                for (const SettingChange& state : rows(storedFile, documentChanged))
                    shown.push_back({state.setting, state.before, state.after, state.widget});
                return shown;
            },
        .save = [this](const QString& file) { save(file); },
    };
}

void ChangesSource::requireConfiguration() const {
    if (!device_.active())
        throw Error(QStringLiteral("Zatím není načtena žádná konfigurace zařízení."));
}

std::vector<SettingChange> ChangesSource::rows(const QString& storedFile, bool documentChanged) {
    requireConfiguration();
    // A new stored file or a document change drops the unbound cache and deactivates stored_, so
    // baselineRoot loads the file again on its next call.
    if (documentChanged || storedFile != storedFile_) {
        unbound_.reset();
        stored_.setActive(false);
        storedFile_ = storedFile;
    }
    const IXMLNode baseline = baselineRoot(storedFile);
    std::vector<SettingChange> states = sheets_.boundSettingStates(baseline);
    // Which settings the widgets bind changes with the sheet (a sheet built anew, or
    // freed): the rest is what the document alone holds, taken again.
    QStringList bound;
    for (const SettingChange& state : states)
        bound.append(state.setting);
    // The whole ordered list is compared, so a sheet binding the same settings in another order
    // also makes the unbound states be taken again.
    if (bound != unboundBeside_)
        unbound_.reset();
    if (!unbound_) {
        unbound_ = sheets_.unboundSettingStates(baseline, states);
        unboundBeside_ = bound;
    }
    states.insert(states.end(), unbound_->begin(), unbound_->end());
    return states;
}

// A stored file that does not load raises each time, until another is named.
IXMLNode ChangesSource::baselineRoot(const QString& storedFile) {
    if (storedFile.isEmpty())
        return received_.root();
    // The file loads only while stored_ is inactive, so a loaded file is reused on every call
    // until rows deactivates it.
    if (!stored_.active())
        LoadStoredConfiguration(stored_, storedFile);
    return stored_.documentElement();
}

void ChangesSource::save(const QString& file) {
    requireConfiguration();
    sheets_.saveAsSetWouldWrite(file);
}
