/* Runs a Windows program under Wine for the tests and ends with its exit
 * code, which it also writes at the end of its standard error, the report of
 * wine_report.h that the launcher reads (launch.h). Before it starts the
 * program it writes the line that says so, its first output.
 *
 *   wine halvorn_wine_run.exe 'Z:\path\to\program.exe' [ARGUMENTS...]
 *
 * The program gets this one's standard handles and working folder.
 *
 * Under Wine every Windows process is a Linux process too, and Wine gives a
 * program whose Linux process was killed (SIGKILL, SIGTERM) the exit code 0,
 * as if it had ended well. So this program makes its own Linux process the
 * "child subreaper" of the processes it starts (Wine forks each new process
 * off and leaves it an orphan), which makes the program's Linux process its
 * child: once the program has ended, the child's exit status tells whether it
 * ended by itself, and a kill is reported instead of the exit code. Being
 * its child also puts the program in this process's tree, where CTest's kill
 * at a time-out finds it. The Linux system calls go straight to the kernel
 * (the syscall instruction): Wine offers Windows code no way to them.
 *
 * Once a Windows program has ended, the wineserver kills its Linux process
 * if it is not gone within a second; a program whose Linux process was still
 * there when its end was seen, and was then killed, ended by itself. The
 * Linux exit status of this program can also be such a SIGKILL; the report
 * is written before this program exits.
 *
 * Under load Wine now and then fails to start a process: CreateProcess ends
 * with ERROR_INTERNAL_ERROR when the new process died before its start-up
 * was done, before any of the program's own code ran. Such a start is tried
 * again, a few times. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "wine_report.h"

/* Starts of a program that died while starting, before this one gives up. */
#define START_ATTEMPTS 5

/* Linux x86-64 system calls and their arguments. */
#define LINUX_WAIT4 61
#define LINUX_GETPID 39
#define LINUX_PRCTL 157
#define LINUX_PR_SET_CHILD_SUBREAPER 36
#define LINUX_WNOHANG 1
#define LINUX_EINTR 4
#define LINUX_SIGKILL 9

/* A Linux system call of up to four arguments: its result, or minus the
 * error number. */
static long long linux_call(long long number, long long a, long long b, long long c, long long d) {
    long long result;
    register long long fourth __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(fourth)
                     : "rcx", "r11", "memory");
    return result;
}

/* waitpid() for the Linux process, without or with WNOHANG: the pid when it
 * has ended, 0 when it has not, or minus the error number. */
static long long linux_wait(long long pid, int* status, int options) {
    long long result;
    do {
        result = linux_call(LINUX_WAIT4, pid, (long long)(intptr_t)status, options, 0);
    } while (result == -LINUX_EINTR);
    return result;
}

/* Reads a small Linux file, such as one of /proc, through drive Z:. */
static DWORD read_linux_file(const char* path, char* text, DWORD size) {
    char windows_path[MAX_PATH];
    DWORD length = 0;
    snprintf(windows_path, sizeof windows_path, "Z:%s", path);
    for (char* c = windows_path; *c; c++) *c = *c == '/' ? '\\' : *c;
    HANDLE file = CreateFileA(windows_path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return 0;
    if (!ReadFile(file, text, size - 1, &length, NULL)) length = 0;
    CloseHandle(file);
    text[length] = 0;
    return length;
}

/* Whether the Linux process has ended: a zombie, or gone. */
static int linux_process_ended(long long pid) {
    char path[64];
    char stat[512];
    snprintf(path, sizeof path, "/proc/%lld/stat", pid);
    if (read_linux_file(path, stat, sizeof stat) == 0) return 1;
    const char* state = strrchr(stat, ')');
    return !state || state[1] != ' ' || state[2] == 'Z' || state[2] == 'X';
}

/* The one running child of this program's Linux process, or 0 when there is
 * not exactly one: its children are listed by each of its threads. Ended
 * ones are left out: earlier starts that died. */
static long long linux_running_child(void) {
    const long long self = linux_call(LINUX_GETPID, 0, 0, 0, 0);
    char pattern[64];
    long long found = 0;
    int count = 0;
    snprintf(pattern, sizeof pattern, "Z:\\proc\\%lld\\task\\*", self);
    WIN32_FIND_DATAA task;
    HANDLE tasks = FindFirstFileA(pattern, &task);
    if (tasks == INVALID_HANDLE_VALUE) return 0;
    do {
        char path[MAX_PATH];
        char children[4096];
        if (task.cFileName[0] < '0' || task.cFileName[0] > '9') continue;
        snprintf(path, sizeof path, "/proc/%lld/task/%s/children", self, task.cFileName);
        read_linux_file(path, children, sizeof children);
        for (char* at = children; *at;) {
            char* end = NULL;
            const long long pid = strtoll(at, &end, 10);
            if (end == at) break;
            if (!linux_process_ended(pid)) {
                found = pid;
                count++;
            }
            at = end;
        }
    } while (FindNextFileA(tasks, &task));
    FindClose(tasks);
    return count == 1 ? found : 0;
}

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

/* Writes text to the standard error as it is: the C library's standard error
 * would make each "\n" a "\r\n". */
static void write_error(const char* text, int length) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, (DWORD)length, &written, NULL);
}

/* Writes the report: the exit code with all 32 bits, or the signal that
 * killed the program when one did. */
static void report(DWORD code, int signal) {
    char line[80];
    const int length = signal ? snprintf(line, sizeof line, "\n" WINE_REPORT_KILLED "%d\n", signal)
                              : snprintf(line, sizeof line, "\n" WINE_REPORT_PREFIX "%lu\n", code);
    write_error(line, length);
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
    write_error(WINE_RUN_START, (int)(sizeof WINE_RUN_START - 1));
    const int subreaper = linux_call(LINUX_PRCTL, LINUX_PR_SET_CHILD_SUBREAPER, 1, 0, 0) == 0;
    for (int attempt = 1; *command && !started; attempt++) {
        /* Started suspended, so that its Linux process is the only running
         * child until it runs. */
        started = CreateProcessW(NULL, command, NULL, NULL, TRUE, CREATE_SUSPENDED, NULL, NULL, &startup, &process);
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
    const long long linux_pid = subreaper ? linux_running_child() : 0;
    if (!linux_pid) fprintf(stderr, "halvorn-wine-run: the program's Linux process is not known: a kill passes\n");
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    /* How its Linux process ended: it may still be on its way out. */
    int status = 0;
    int signal = 0;
    if (linux_pid) {
        const int gone = linux_wait(linux_pid, &status, LINUX_WNOHANG) != 0;
        if (gone || linux_wait(linux_pid, &status, 0) == linux_pid) {
            signal = (status & 0x7f) != 0 && (status & 0x7f) != 0x7f ? status & 0x7f : 0;
        }
        /* Killed by the wineserver once the program had ended. */
        if (!gone && signal == LINUX_SIGKILL) signal = 0;
    }
    report(code, signal);
    return signal ? 1 : (int)code;
}
