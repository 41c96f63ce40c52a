#include "platform/dialogs/MessageBoxDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <algorithm>
#include <QMessageBox>
#include <QPushButton>

DialogAnswer MessageBoxDialogs::present(const DialogRequest& request) {
    // Without a GUI application there is nobody to ask; the text must still not be lost.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s: %s", qPrintable(request.caption), qPrintable(request.text));
        return request.kind == DialogKind::Question ? DialogAnswer::No : DialogAnswer::Ok;
    }

    QMessageBox box(request.kind == DialogKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.caption, request.text);
    box.setWindowModality(Qt::ApplicationModal);
    // The text may hold what a device or a file said: shown as written, never as
    // markup (which would render, open links and load the files an <img> names).
    box.setTextFormat(Qt::PlainText);
    // A short text makes a narrow box, whose title bar would show its caption as "…":
    // the box is kept wide enough for the caption and the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(std::max(260, box.fontMetrics().horizontalAdvance(
                                                        request.caption) + 160),
                                      0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (request.kind == DialogKind::Question) {
        QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        return box.clickedButton() == yes ? DialogAnswer::Yes : DialogAnswer::No;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return DialogAnswer::Ok;
}

namespace {

// Qt's own dialog, modal over the whole program, its labels Czech even where Qt's
// translations are missing.
QString chooseFile(const QString& caption, const QString& start, const QString& filter,
                   QFileDialog::AcceptMode mode) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QFileDialog dialog(QApplication::activeWindow(), caption, start);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setNameFilter(filter.isEmpty() ? QStringLiteral("Všechny soubory (*)") : filter);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Složka:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Název souboru:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Typ souboru:"));
    dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave
                                                 ? QStringLiteral("Uložit")
                                                 : QStringLiteral("Otevřít"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Zrušit"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString MessageBoxDialogs::chooseFileToWrite(const QString& caption, const QString& suggested,
                                             const QString& filter) {
    return chooseFile(caption, suggested, filter, QFileDialog::AcceptSave);
}

QString MessageBoxDialogs::chooseFileToRead(const QString& caption, const QString& startIn,
                                            const QString& filter) {
    return chooseFile(caption, startIn, filter, QFileDialog::AcceptOpen);
}
