// libFuzzer's entry for one target, chosen when the fuzz executable is built
// (KONFIDOR_FUZZ_TARGET is one of FuzzTargets' functions). A target of QtCore alone
// (KONFIDOR_FUZZ_CORE_ONLY) needs no application object nor the program's set-up.
#include "FuzzTargets.h"

#include <cstddef>
#include <cstdint>

#ifndef KONFIDOR_FUZZ_CORE_ONLY
#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    FuzzTargets::prepareProcess();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzTargets::KONFIDOR_FUZZ_TARGET(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
