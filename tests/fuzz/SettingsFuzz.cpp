// A settings file: any bytes either give requests that parse again as they came, or
// raise an error that names the file.
#include "FuzzTargets.h"

#include "platform/Error.h"
#include "sheets/SetSetting.h"

namespace FuzzTargets {

void settings(const QByteArray& bytes) {
    try {
        for (const SettingRequest& request : ParseSettingsText(bytes, QStringLiteral("s.txt"))) {
            check(request.setting.contains(u'.'), "a setting names NODE.attribute");
            const SettingRequest again =
                ParseSettingRequest(request.setting + u'=' + request.value);
            check(again.setting == request.setting, "the setting reads back");
        }
    } catch (const Error& e) {
        check(e.message().startsWith(QStringLiteral("s.txt")), "an error names the file");
    }
}

} // namespace FuzzTargets
