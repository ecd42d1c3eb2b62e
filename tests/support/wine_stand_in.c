/* A Windows program that stands in for the program under test in the tests
 * of the Wine launcher (launch.h): it does what its arguments say, in order,
 * and then ends with exit code 0.
 *
 *   line TEXT    writes TEXT and "\n" to its standard output
 *   text TEXT    writes TEXT alone
 *   bytes N      writes N bytes of 'x', without a line end
 *   mark PATH    adds a line to the file PATH (a Unix path), as a sign that it ran
 *   sleep MS     sleeps MS milliseconds
 *   exit N       ends with exit code N at once
 *   child ...    starts a copy of itself with the arguments after "child"
 *                (none holding a blank), and ends with exit code 0 without
 *                waiting for it
 *
 * Its output goes through WriteFile unbuffered, each write whole, as the
 * bytes given: no "\r" is added. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void write_out(const char* bytes, DWORD size) {
    DWORD written = 0;
    while (size > 0 && WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size, &written, NULL) && written > 0) {
        bytes += written;
        size -= written;
    }
}

static void write_bytes(unsigned long long count) {
    static char block[1 << 16];
    memset(block, 'x', sizeof block);
    while (count > 0) {
        const DWORD size = count < sizeof block ? (DWORD)count : (DWORD)sizeof block;
        write_out(block, size);
        count -= size;
    }
}

static void mark(const char* unix_path) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "Z:%s", unix_path);
    for (char* c = path; *c; c++) *c = *c == '/' ? '\\' : *c;
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, "ran\n", 4, &written, NULL);
    CloseHandle(file);
}

/* Starts this program again with the arguments after the index'th, each
 * of them without blanks or quotes. */
static int start_child(int argc, char** argv, int index) {
    char command[32768];
    size_t length = 0;
    char program[MAX_PATH];
    GetModuleFileNameA(NULL, program, MAX_PATH);
    length += (size_t)snprintf(command, sizeof command, "\"%s\"", program);
    for (int i = index + 1; i < argc && length < sizeof command; i++) {
        length += (size_t)snprintf(command + length, sizeof command - length, " %s", argv[i]);
    }
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) return 1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        const char* step = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (strcmp(step, "line") == 0) {
            write_out(value, (DWORD)strlen(value));
            write_out("\n", 1);
            i++;
        } else if (strcmp(step, "text") == 0) {
            write_out(value, (DWORD)strlen(value));
            i++;
        } else if (strcmp(step, "bytes") == 0) {
            write_bytes(strtoull(value, NULL, 10));
            i++;
        } else if (strcmp(step, "mark") == 0) {
            mark(value);
            i++;
        } else if (strcmp(step, "sleep") == 0) {
            Sleep((DWORD)strtoul(value, NULL, 10));
            i++;
        } else if (strcmp(step, "exit") == 0) {
            return (int)strtoul(value, NULL, 10);
        } else if (strcmp(step, "child") == 0) {
            return start_child(argc, argv, i);
        } else {
            fprintf(stderr, "stand-in: unknown step %s\n", step);
            return 2;
        }
    }
    return 0;
}
