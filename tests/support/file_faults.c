/* Preloaded into whole-program runs that save the settings under faults: it
   watches one file, makes one chosen operation on it fail, or ends the
   process at that operation as a kill would, and records every operation on
   the file in order.

   The watched file is opened as a stream of our own (fopencookie) over a
   real descriptor, so every write that stdio makes to it comes here, however
   the program prints; a short or failed write then sets the stream's error
   flag the way a real one does.

   Environment:
     HALVORN_FAULT_FILE        the watched path, as the program names it
     HALVORN_FAULT             "<operation> <n> <kind>": the n-th (from 1)
                               open, write, flush, fsync, close or rename of
                               the file; kind "fail", "short" (half the bytes,
                               then an error), "crash" (before the operation)
                               or "crash-after" (once it is done)
     HALVORN_FAULT_UNBUFFERED  when set, the stream is unbuffered, so that
                               each print call is one write
     HALVORN_FAULT_RECORD      a file that gets one line per operation
                               ("open", "write <bytes>", "flush", "fsync",
                               "close", "rename"), and "fault <operation> <n>
                               <kind>" when a fault is injected */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum operation { OP_OPEN, OP_WRITE, OP_FLUSH, OP_FSYNC, OP_CLOSE, OP_RENAME, OP_COUNT };
static const char* const OPERATION_NAMES[OP_COUNT] = {"open", "write", "flush", "fsync", "close", "rename"};

/* The exit status of a process killed by SIGKILL, as a shell reports it. */
enum { CRASH_STATUS = 137 };

static struct {
    int configured;
    const char* path;
    int operation; /* -1: no fault */
    long nth;
    char kind[16];
    int unbuffered;
    const char* record;
} faults;

static struct {
    FILE* stream;
    int fd;
    long counts[OP_COUNT];
    int flush_fault; /* the writes of the current flush fail */
} watched = {NULL, -1, {0}, 0};

static void configure(void) {
    if (faults.configured) return;
    faults.configured = 1;
    faults.path = getenv("HALVORN_FAULT_FILE");
    faults.record = getenv("HALVORN_FAULT_RECORD");
    faults.unbuffered = getenv("HALVORN_FAULT_UNBUFFERED") != NULL;
    faults.operation = -1;
    const char* spec = getenv("HALVORN_FAULT");
    char name[16];
    if (!spec || sscanf(spec, "%15s %ld %15s", name, &faults.nth, faults.kind) != 3) return;
    for (int i = 0; i < OP_COUNT; i++) {
        if (strcmp(name, OPERATION_NAMES[i]) == 0) faults.operation = i;
    }
}

static void record(const char* format, ...) {
    if (!faults.record) return;
    char line[128];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n <= 0) return;
    const size_t length = (size_t)n < sizeof line - 1 ? (size_t)n : sizeof line - 2;
    line[length] = '\n';
    const int fd = open(faults.record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, line, length + 1) < 0) {
        /* Nothing to do: the test then misses the line and fails. */
    }
    close(fd);
}

/* Counts the operation; returns the kind of the fault due now, or NULL. */
static const char* count(int operation) {
    const long n = ++watched.counts[operation];
    if (operation != OP_WRITE) record("%s", OPERATION_NAMES[operation]);
    return faults.operation == operation && faults.nth == n ? faults.kind : NULL;
}

static int is(const char* kind, const char* name) { return kind && strcmp(kind, name) == 0; }

/* Records the fault being injected now. */
static void inject(int operation, const char* kind) {
    record("fault %s %ld %s", OPERATION_NAMES[operation], watched.counts[operation], kind);
}

static void crash(int operation, const char* kind) {
    inject(operation, kind);
    _exit(CRASH_STATUS);
}

static int write_all(int fd, const char* buffer, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, buffer, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return 0;
        }
        buffer += n;
        size -= (size_t)n;
    }
    return 1;
}

/* A failed or short write as a full disk gives it: the bytes that fit, if
   any, then ENOSPC. */
static ssize_t failed_write(int operation, const char* kind, const char* buffer, size_t size) {
    inject(operation, kind);
    const size_t part = is(kind, "short") ? size / 2 : 0;
    if (part > 0 && !write_all(watched.fd, buffer, part)) return 0;
    errno = ENOSPC;
    return (ssize_t)part;
}

static ssize_t cookie_write(void* cookie, const char* buffer, size_t size) {
    (void)cookie;
    const char* kind = count(OP_WRITE);
    record("write %zu", size);
    if (watched.flush_fault) return failed_write(OP_FLUSH, faults.kind, buffer, size);
    if (is(kind, "crash")) crash(OP_WRITE, kind);
    if (is(kind, "fail") || is(kind, "short")) return failed_write(OP_WRITE, kind, buffer, size);
    return write_all(watched.fd, buffer, size) ? (ssize_t)size : 0;
}

static int cookie_close(void* cookie) {
    (void)cookie;
    const int fd = watched.fd;
    watched.stream = NULL;
    watched.fd = -1;
    const char* kind = count(OP_CLOSE);
    if (is(kind, "crash")) crash(OP_CLOSE, kind);
    const int closed = close(fd);
    if (is(kind, "crash-after")) crash(OP_CLOSE, kind);
    if (is(kind, "fail")) {
        inject(OP_CLOSE, kind);
        errno = EIO;
        return -1;
    }
    return closed;
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

/* Whether an open makes the file anew for writing, in text or binary mode
   (the same on this platform). */
static int writes_anew(const char* mode) { return strcmp(mode, "w") == 0 || strcmp(mode, "wb") == 0; }

FILE* fopen(const char* path, const char* mode) {
    configure();
    FILE* (*real)(const char*, const char*) = REAL("fopen", FILE* (*)(const char*, const char*));
    if (!faults.path || !path || !mode || strcmp(path, faults.path) != 0 || !writes_anew(mode)) {
        return real(path, mode);
    }
    const char* kind = count(OP_OPEN);
    if (is(kind, "crash")) crash(OP_OPEN, kind);
    if (is(kind, "fail")) {
        inject(OP_OPEN, kind);
        errno = ENOSPC;
        return NULL;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return NULL;
    const cookie_io_functions_t io = {NULL, cookie_write, NULL, cookie_close};
    FILE* stream = fopencookie(NULL, "w", io);
    if (!stream) {
        close(fd);
        return NULL;
    }
    if (faults.unbuffered) setvbuf(stream, NULL, _IONBF, 0);
    watched.stream = stream;
    watched.fd = fd;
    return stream;
}

int fileno(FILE* stream) {
    if (stream && stream == watched.stream) return watched.fd;
    return REAL("fileno", int (*)(FILE*))(stream);
}

/* A flush fault fails the writes that the flush makes. */
int fflush(FILE* stream) {
    int (*real)(FILE*) = REAL("fflush", int (*)(FILE*));
    if (!stream || stream != watched.stream) return real(stream);
    const char* kind = count(OP_FLUSH);
    if (is(kind, "crash")) crash(OP_FLUSH, kind);
    watched.flush_fault = is(kind, "fail") || is(kind, "short");
    const int flushed = real(stream);
    watched.flush_fault = 0;
    if (is(kind, "crash-after")) crash(OP_FLUSH, kind);
    return flushed;
}

int fsync(int fd) {
    int (*real)(int) = REAL("fsync", int (*)(int));
    if (fd < 0 || fd != watched.fd) return real(fd);
    const char* kind = count(OP_FSYNC);
    if (is(kind, "crash")) crash(OP_FSYNC, kind);
    if (is(kind, "fail")) {
        inject(OP_FSYNC, kind);
        errno = EIO;
        return -1;
    }
    const int synced = real(fd);
    if (is(kind, "crash-after")) crash(OP_FSYNC, kind);
    return synced;
}

int rename(const char* from, const char* to) {
    configure();
    int (*real)(const char*, const char*) = REAL("rename", int (*)(const char*, const char*));
    if (!faults.path || !from || strcmp(from, faults.path) != 0) return real(from, to);
    const char* kind = count(OP_RENAME);
    if (is(kind, "crash")) crash(OP_RENAME, kind);
    if (is(kind, "fail")) {
        inject(OP_RENAME, kind);
        errno = EIO;
        return -1;
    }
    const int renamed = real(from, to);
    if (is(kind, "crash-after")) crash(OP_RENAME, kind);
    return renamed;
}
