// The settings editor with a device of 2 000 settings (200 elements of 10), against
// the plainest Qt has for the same rows: a QStandardItemModel in a QTreeView, and a
// QSortFilterProxyModel over it for the search.
//
//   SettingsEditorOpen / StandardTreeOpen: the window made, its rows taken from the
//       configuration and painted; SettingsEditorOpen/5000 with 50 000 settings, whose
//       cost for each setting must stay near that of 2 000;
//   SettingsEditorFilter / StandardTreeFilter: "R17.a3" typed into the search field a
//       letter at a time and cleared again, every step painted (14 searches).
#include "app/editor/SettingsEditor.h"
#include "app/editor/SettingsModel.h"
#include "app/run/StartOptions.h"
#include "app/session/DeviceSession.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/dialogs/RecordingDialogs.h"
#include "platform/xml/IXMLNode.h"
#include "sheets/SettingChanges.h"

#include <QApplication>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

constexpr int kElements = 200;
constexpr int kManyElements = 5000;
constexpr int kAttributes = 10;
const QString kTyped = QStringLiteral("R17.a3");

QByteArray configuration(int elements) {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<XML>\r\n"
                      "<DEVICE type=\"BENCH\" version=\"9.9\" serial=\"B-1\"/>\r\n";
    for (int e = 0; e < elements; ++e) {
        text += "<R" + QByteArray::number(e);
        for (int a = 0; a < kAttributes; ++a)
            text += " a" + QByteArray::number(a) + "=\"h" + QByteArray::number(e * 100 + a) + "\"";
        text += "/>\r\n";
    }
    return text + "</XML>\r\n";
}

// A session holding the configuration, loaded as --offline loads it, no sheet matching.
struct Session {
    explicit Session(int elements) {
        StartOptions options;
        options.sheetDirectory = sheets.path();
        options.historyDirectory = history.path();
        session = std::make_unique<DeviceSession>(options, log, &scriptOwner);
        session->LoadOfflineBytes(configuration(elements), QStringLiteral("bench.xm"));
    }
    QTemporaryDir sheets;
    QTemporaryDir history;
    DiagnosticLog log;
    QObject scriptOwner;
    std::unique_ptr<DeviceSession> session;
};

Session& session(int elements = kElements) {
    static RecordingDialogs dialogs;
    static OperatorDialogs* installed = OperatorDialogs::install(&dialogs);
    Q_UNUSED(installed);
    // Left for the end of the process: they outlive the application object.
    static std::map<int, Session*> shared;
    Session*& one = shared[elements];
    if (!one)
        one = new Session(elements);
    return *one;
}

// The same rows as the editor's: the element, then its settings with value, the
// device's value and caption.
std::unique_ptr<QStandardItemModel> standardModel(const std::vector<SettingChange>& settings) {
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    model->setHorizontalHeaderLabels({QStringLiteral("Nastavení"), QStringLiteral("Hodnota"),
                                      QStringLiteral("V zařízení"), QStringLiteral("Popisek")});
    QStandardItem* group = nullptr;
    QString element;
    for (const SettingChange& setting : settings) {
        const QString owner = SplitSettingName(setting.setting).element;
        if (!group || owner != element) {
            element = owner;
            group = new QStandardItem(owner);
            model->appendRow({group, new QStandardItem, new QStandardItem, new QStandardItem});
        }
        group->appendRow({new QStandardItem(setting.setting),
                          new QStandardItem(setting.after.value_or(QString())), new QStandardItem,
                          new QStandardItem});
    }
    return model;
}

void SettingsEditorOpen(benchmark::State& state) {
    DeviceSession& device = *session(int(state.range(0))).session;
    for (auto _ : state) {
        SettingsEditor editor(device);
        editor.open();
        benchmark::DoNotOptimize(editor.grab());
    }
}
BENCHMARK(SettingsEditorOpen)->Arg(kElements)->Arg(kManyElements)->Unit(benchmark::kMillisecond);

void StandardTreeOpen(benchmark::State& state) {
    DeviceSession& device = *session().session;
    for (auto _ : state) {
        QTreeView view;
        const auto model =
            standardModel(CompareSettings(IXMLNode(), device.receivedConfiguration()));
        view.setUniformRowHeights(true);
        view.setModel(model.get());
        view.expandAll();
        view.resize(800, 600);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(StandardTreeOpen)->Unit(benchmark::kMillisecond);

void SettingsEditorFilter(benchmark::State& state) {
    SettingsEditor editor(*session().session);
    editor.open();
    for (auto _ : state) {
        for (int n = 1; n <= kTyped.size(); ++n) {
            editor.filterField()->setText(kTyped.left(n));
            benchmark::DoNotOptimize(editor.view()->viewport()->grab());
        }
        for (int n = kTyped.size() - 1; n >= 0; --n) {
            editor.filterField()->setText(kTyped.left(n));
            benchmark::DoNotOptimize(editor.view()->viewport()->grab());
        }
    }
}
BENCHMARK(SettingsEditorFilter)->Unit(benchmark::kMillisecond);

void StandardTreeFilter(benchmark::State& state) {
    const auto model =
        standardModel(CompareSettings(IXMLNode(), session().session->receivedConfiguration()));
    QSortFilterProxyModel filter;
    filter.setSourceModel(model.get());
    filter.setFilterKeyColumn(-1);
    filter.setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter.setRecursiveFilteringEnabled(true);
    filter.setAutoAcceptChildRows(true);
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&filter);
    view.resize(800, 600);
    view.show();
    const auto type = [&](const QString& text) {
        filter.setFilterFixedString(text);
        view.expandAll();
        benchmark::DoNotOptimize(view.viewport()->grab());
    };
    for (auto _ : state) {
        for (int n = 1; n <= kTyped.size(); ++n)
            type(kTyped.left(n));
        for (int n = kTyped.size() - 1; n >= 0; --n)
            type(kTyped.left(n));
    }
}
BENCHMARK(StandardTreeFilter)->Unit(benchmark::kMillisecond);

} // namespace
