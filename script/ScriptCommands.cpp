/*
 * Carries out the word a top-level statement ends with. Run handles words said to the program
 * itself and otherwise calls a script function by that word. RunOnWindow handles words said to a
 * window object. For "Destroy", the window is unregistered and freed, and then the program either
 * logs in again or shows its own screen.
 */
#include "script/ScriptCommands.h"

#include "platform/Win1250.h"
#include "script/ScriptHost.h"
#include "script/ScriptObjects.h"
#include "script/TScript.h"

#include <QObject>
#include <QPointer>

namespace {

void destroyWindow(TScript& script, QObject* window) {
    ScriptHost& host = script.Host();
    // The weak pointer lets freeWindow run only when the registry held the window and the window
    // still exists after being unregistered.
    const QPointer<QObject> target(window);
    if (host.UnregisterSheetComponent(window) && target)
        script.Objects().freeWindow(target);
    if (host.ReconnectRequested()) {
        // Logging in again leaves the windows as "Připojit" does: the main window
        // hidden behind the next sheet, or shown again by a failed attempt.
        host.ClearReconnectRequested();
        // The flag is cleared first, so a later Destroy shows the program instead of connecting
        // again.
        host.Connect(&script);
        return;
    }
    host.ShowProgram();
}

} // namespace

namespace ScriptCommands {

void Run(TScript& script, const QByteArray& word) {
    ScriptHost& host = script.Host();
    // A word that names no command is tried as a function call word such as "Name()". The notice
    // appears only when no stored function matches it.
    if (word == "Show")
        host.ShowProgram();
    else if (word == "Hide")
        host.HideProgram();
    else if (word == "Set")
        host.ApplySettings();
    else if (word == "Disconnect")
        host.Disconnect();
    else if (word == "Release")
        host.DestroySheetComponents();
    else if (!script.CallFunction(word))
        host.ShowMessage(
            QStringLiteral("Script - Unknown command: '%1'").arg(Win1250::toWide(word)));
}

void RunOnWindow(TScript& script, QObject* window, const QByteArray& word) {
    ScriptObjects& objects = script.Objects();
    if (word == "Show") {
        objects.showWindow(window);
    } else if (word == "Close") {
        objects.closeWindow(window);
    } else if (word == "ShowModal") {
        // OperatorsTurn runs before the window opens. The shared build allowance stays paused
        // until showWindowModal returns, so the operator's events run on their own budgets.
        script.Host().OperatorsTurn();
        const TScript::SharedStepsPaused operatorsTurn(script);
        objects.showWindowModal(window);
    } else if (word == "Hide") {
        objects.hideWindow(window);
    } else if (word == "Destroy") {
        destroyWindow(script, window);
    } else {
        script.Host().ShowMessage(
            QStringLiteral("Object Form don't support this function or property!"));
    }
}

} // namespace ScriptCommands
