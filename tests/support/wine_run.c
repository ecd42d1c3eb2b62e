/* Runs a Windows program under Wine for the tests and ends with its exit
 * code, which it also writes as the last line of its standard error, the
 * report of wine_report.h that the launcher reads (launch.h).
 *
 *   wine halvorn_wine_run.exe 'Z:\path\to\program.exe' [ARGUMENTS...]
 *
 * Once a Windows program has exited, the wineserver kills its Unix process if
 * it is not gone within a second. A busy machine can outlast that, and the
 * Unix exit status of the program, or of this one, is then a SIGKILL; the
 * line is written before this program exits. The program gets this one's
 * standard handles and working folder.
 *
 * Under load Wine now and then fails to start a process: CreateProcess ends
 * with ERROR_INTERNAL_ERROR when the new process died before its start-up
 * was done, before any of the program's own code ran. Such a start is tried
 * again, a few times. */
#include <stdio.h>
#include <windows.h>

#include "wine_report.h"

/* Starts of a program that died while starting, before this one gives up. */
#define START_ATTEMPTS 5

/* The command line after its first argument (this program's name), split as
 * Windows splits it: up to a blank outside quotes. */
static wchar_t* after_first_argument(wchar_t* line) {
    int quoted = 0;
    for (; *line; line++) {
        if (*line == L'"') {
            quoted = !quoted;
        } else if (!quoted && (*line == L' ' || *line == L'\t')) {
            break;
        }
    }
    while (*line == L' ' || *line == L'\t') line++;
    return line;
}

/* The standard handle, inheritable, or null when there is none. */
static HANDLE inheritable(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    HANDLE copy = NULL;
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return NULL;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
        return NULL;
    }
    return copy;
}

/* Writes the report line with all 32 bits of the code, ending in "\n" alone
 * (the C library's standard error would make it "\r\n"). */
static void report(DWORD code) {
    char line[64];
    DWORD written = 0;
    const int length = snprintf(line, sizeof line, WINE_REPORT_PREFIX "%lu\n", code);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)length, &written, NULL);
}

int main(void) {
    wchar_t* command = after_first_argument(GetCommandLineW());
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    DWORD code = 1;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    BOOL started = FALSE;
    DWORD error = ERROR_INVALID_PARAMETER;
    for (int attempt = 1; *command && !started; attempt++) {
        started = CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
        if (started) break;
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == START_ATTEMPTS) break;
        fprintf(stderr, "halvorn-wine-run: the program died while starting (error %lu); starting it again\n", error);
        Sleep(200 * attempt);
    }
    if (!started) {
        fprintf(stderr, "halvorn-wine-run: could not start the program (error %lu)\n", error);
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    report(code);
    return (int)code;
}
