/*
 * Builds, as one XML byte string, the 500-widget bench sheet, with every widget's name, position
 * and text worked out from its page and row. Its two constants are shared with code that builds an
 * equivalent form, so both come out the same size.
 */
#pragma once

#include <QByteArray>

// The 500-widget sheet of the build figures: a form with a page control of five
// pages, each with 49 labels and 49 edits, and three buttons.
namespace BenchSheet {

constexpr int Pages = 5;
constexpr int RowsPerPage = 49;

// The elements come to 500: the form, the page control, five tab sheets, 5 × 49 labels, 5 × 49
// edits and three buttons (1 + 1 + 5 + 490 + 3).
inline QByteArray SheetText() {
    QByteArray text = R"(<S type="B" version="1"><Form Name="fBench" Caption="Bench" )"
                      R"(ClientWidth="640" ClientHeight="520"><PageControl Name="pc" Left="8" )"
                      R"(Top="8" Width="624" Height="470">)";
    for (int page = 0; page < Pages; ++page) {
        text += QByteArray(R"(<TabSheet Name="ts%1" Caption="Strana %1">)")
                    .replace("%1", QByteArray::number(page));
        for (int row = 0; row < RowsPerPage; ++row) {
            // page * 100 + row keeps every name unique across pages: page 2, row 7 gives l207 and
            // e207. The top runs 8 + row * 9, from 8 for row 0 to 440 for row 48.
            const QByteArray id = QByteArray::number(page * 100 + row);
            const QByteArray top = QByteArray::number(8 + row * 9);
            text += R"(<Label Name="l)" + id + R"(" Left="8" Top=")" + top +
                    R"(" Caption="Hodnota )" + id + R"(:"/>)";
            text += R"(<Edit Name="e)" + id + R"(" Left="160" Top=")" + top +
                    R"(" Width="120" Text=")" + id + R"("/>)";
        }
        text += "</TabSheet>";
    }
    text += "</PageControl>";
    for (int button = 0; button < 3; ++button)
        text += R"(<Button Name="b)" + QByteArray::number(button) + R"(" Left=")" +
                QByteArray::number(400 + button * 80) + R"(" Top="488" Caption="Tlacitko"/>)";
    return text + "</Form></S>";
}

} // namespace BenchSheet
