// Building a 500-widget sheet (a form with a page control of five pages, each
// with 49 labels and 49 edits, and three buttons): the program's builder from
// the sheet's XML text against QUiLoader building the equivalent .ui form.
// Both include parsing, creation, property setting and freeing.
#include "sheets/ComponentObjects.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/xml/TXMLDocument.h"
#include "script/TScript.h"
#include "sheets/SheetClasses.h"
#include "sheets/SheetContext.h"
#include "sheets/TScriptNodeObject.h"
#include "tests/sheets/SheetScriptRig.h"
#include "bench/BenchSheet.h"

#include <QApplication>
#include <QBuffer>
#include <benchmark/benchmark.h>

#ifdef KONFIDOR_BENCH_QUILOADER
#include <QUiLoader>
#include <QWidget>
#endif

namespace {

// The class registration, both documents, the registry, the host and the script are made once,
// outside the timed rounds. Each round then parses the text, builds the form, checks the count and
// frees everything again.
void SheetBuilder(benchmark::State& state) {
    // Registered before the loop, so the timed rounds measure only parsing, building and freeing.
    RegisterSheetClasses();
    const QByteArray text = BenchSheet::SheetText();
    TXMLDocument device;
    TXMLDocument sheet;
    SheetRegistry registry;
    SheetHost host(registry);
    ComponentObjects objects;
    TScript script(host, objects, nullptr);
    for (auto _ : state) {
        // A fresh log each round, so that rounds do not differ by its size.
        DiagnosticLog log;
        const SheetContext context{device, sheet, registry, log, script, {}, {}, {}};
        // The same text is reloaded into the same document each round, so parsing is part of every
        // measurement.
        sheet.loadFromBytes(text);
        // The document element is the S wrapper, so its first child is the Form, which is built
        // with everything nested in it and no parent.
        TScriptNodeObject::Create(context, sheet.documentElement().childNodes().first(), nullptr);
        // The run is marked failed, but this round still frees what it built before the loop
        // stops.
        if (registry.Count() != 500)
            state.SkipWithError("the sheet did not build 500 widgets");
        // Freeing is timed too, and processEvents runs whatever events the teardown posted inside
        // the same round.
        registry.DestroySheetComponents();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SheetBuilder)->Unit(benchmark::kMillisecond);

#ifdef KONFIDOR_BENCH_QUILOADER
// Mirrors BenchSheet in .ui form: the same names, ids, tops and texts, with sizes the bench sheet
// leaves out (labels 140×13, edits 120×21, buttons 75×25).
QByteArray UiText() {
    // Fills the four placeholders in turn: geometry(8, 8, 624, 470) yields x 8, y 8, width 624,
    // height 470 for the tab widget.
    auto geometry = [](int x, int y, int w, int h) {
        return QByteArray("<property name=\"geometry\"><rect><x>%1</x><y>%2</y><width>%3</width>"
                          "<height>%4</height></rect></property>")
            .replace("%1", QByteArray::number(x))
            .replace("%2", QByteArray::number(y))
            .replace("%3", QByteArray::number(w))
            .replace("%4", QByteArray::number(h));
    };
    auto string = [](const char* name, const QByteArray& value) {
        return QByteArray("<property name=\"") + name + "\"><string>" + value +
               "</string></property>";
    };
    QByteArray ui = "<ui version=\"4.0\"><class>fBench</class>"
                    "<widget class=\"QWidget\" name=\"fBench\">" +
                    geometry(0, 0, 640, 520) + string("windowTitle", "Bench") +
                    "<widget class=\"QTabWidget\" name=\"pc\">" + geometry(8, 8, 624, 470);
    for (int page = 0; page < BenchSheet::Pages; ++page) {
        const QByteArray p = QByteArray::number(page);
        // A tab page is a plain QWidget whose tab title comes from its title attribute, as Caption
        // does in the bench sheet.
        ui += "<widget class=\"QWidget\" name=\"ts" + p +
              "\"><attribute name=\"title\"><string>Strana " + p + "</string></attribute>";
        for (int row = 0; row < BenchSheet::RowsPerPage; ++row) {
            const QByteArray id = QByteArray::number(page * 100 + row);
            const int top = 8 + row * 9;
            ui += "<widget class=\"QLabel\" name=\"l" + id + "\">" + geometry(8, top, 140, 13) +
                  string("text", "Hodnota " + id + ":") + "</widget>";
            ui += "<widget class=\"QLineEdit\" name=\"e" + id + "\">" +
                  geometry(160, top, 120, 21) + string("text", id) + "</widget>";
        }
        ui += "</widget>";
    }
    ui += "</widget>";
    for (int button = 0; button < 3; ++button)
        ui += "<widget class=\"QPushButton\" name=\"b" + QByteArray::number(button) + "\">" +
              geometry(400 + button * 80, 488, 75, 25) + string("text", "Tlacitko") + "</widget>";
    return ui + "</widget></ui>";
}

void UiLoader(benchmark::State& state) {
    QByteArray text = UiText();
    QUiLoader loader;
    for (auto _ : state) {
        // A fresh buffer over the same bytes each round, since a loaded buffer is read to its end.
        // The loader itself is reused.
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QWidget* form = loader.load(&buffer);
        // findChildren counts the form's descendants but not the form itself, so the sheet's 500
        // widgets leave at least 499. Inner widgets of the tab widget only raise the count.
        if (!form || form->findChildren<QWidget*>().size() < 499)
            state.SkipWithError("QUiLoader did not build the form");
        // Deleting the form frees all its children within the timed round.
        delete form;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(UiLoader)->Unit(benchmark::kMillisecond);
#endif

} // namespace

