// konfidor.com: the console twin of the windowed konfidor.exe beside it.
//
// A command prompt does not wait for a windowed program: it shows its prompt
// again at once and never learns the program's exit status. Typed as
// "konfidor --check ...", the prompt finds this console program first (.com
// comes before .exe), which starts konfidor.exe with the same command line and
// the same standard streams, waits for it and hands its exit status on. From the
// Start menu konfidor.exe starts alone, without a console window.
#include <string>
#include <windows.h>

namespace {

// konfidor.exe in the folder of this program.
std::wstring windowedProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"konfidor.exe";
}

void say(const std::wstring& text) {
    DWORD written = 0;
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(errors, &mode)) {
        WriteConsoleW(errors, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(std::size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    WriteFile(errors, utf8.data(), DWORD(utf8.size()), &written, nullptr);
}

} // namespace

int main() {
    const std::wstring program = windowedProgram();
    std::wstring commandLine = GetCommandLineW();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The program lives no longer than this twin: a caller that ends the twin (a
    // script's time limit, Task Manager) ends the program with it, rather than leave
    // it connected to a device, and still writing, behind the caller's back. The job
    // closes with this process, however it ends.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    PROCESS_INFORMATION started{};
    if (program.empty() ||
        !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &started)) {
        say(L"konfidor: cannot start " + program + L" (error " +
            std::to_wstring(GetLastError()) + L")\n");
        return 1;
    }
    // A job the caller put this twin in may refuse it: the program then runs unbound.
    if (job != nullptr)
        AssignProcessToJobObject(job, started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    // Ctrl+C reaches the program through the shared console; this twin waits
    // for it to end and reports how it ended.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return int(status);
}
