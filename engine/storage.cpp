/*
 * Keeps one record with SDL's title storage for game data and its user storage, and reads whole
 * files from either into NUL-terminated buffers. storage_setup must run before the files can be
 * read. A buffer from the read functions can go to storage_parse_lines, which cuts it into lines
 * in place and copies each into a string_array.
 */
#include "engine/storage.h"

#include <cstring>

#include "engine/engine.h"

namespace {

struct storage_record {
    SDL_Storage* game;
    SDL_Storage* user;
};

// Null until storage_setup and again after storage_cleanup; the two handle getters then return
// nullptr.
storage_record* storage = nullptr;

}  // namespace

bool storage_setup() {
    if (storage) return true;
    // Zeroed, so that storage_cleanup can tell which handles were opened when setup stops partway.
    storage = static_cast<storage_record*>(SDL_calloc(1, sizeof(storage_record)));
    if (!storage) return engine_error("[STORAGE] Memory allocation failed, error: %s", SDL_GetError());
    return storage_setup_game() && storage_setup_user();
}

// Writes into the record without checking it, so storage_setup has to allocate it first; the same
// holds for storage_setup_user.
bool storage_setup_game() {
    storage->game = SDL_OpenTitleStorage(nullptr, 0);
    if (!storage->game) {
        return engine_error("[STORAGE] SDL3: Game (title) storage setup failed, error: %s",
                            SDL_GetError());
    }
    return true;
}

bool storage_setup_user() {
    storage->user = SDL_OpenUserStorage(STORAGE_ORGANISATION, STORAGE_APPLICATION, 0);
    if (!storage->user) {
        return engine_error("[STORAGE] SDL3: User storage setup failed, error: %s", SDL_GetError());
    }
    return true;
}

void storage_cleanup() {
    if (!storage) return;
    if (storage->game) SDL_CloseStorage(storage->game);
    if (storage->user) SDL_CloseStorage(storage->user);
    SDL_free(storage);
    storage = nullptr;
}

SDL_Storage* storage_game() { return storage ? storage->game : nullptr; }
SDL_Storage* storage_user() { return storage ? storage->user : nullptr; }

// Blocks until the storage is ready, then returns a buffer that the caller must release with
// SDL_free, or nullptr after reporting the error. An empty file counts as an error.
char* storage_read_file(SDL_Storage* store, const char* path) {
    if (!store) {
        engine_error("[STORAGE] Storage is NULL, can't read file: %s", path);
        return nullptr;
    }
    while (!SDL_StorageReady(store)) SDL_Delay(1);
    Uint64 size = 0;
    if (!SDL_GetStorageFileSize(store, path, &size)) {
        engine_error("[STORAGE] Error reading file: %s, file not found or permission error.", path);
        return nullptr;
    }
    if (size == 0) {
        engine_error("[STORAGE] Error determining file size or file is empty: %s", path);
        return nullptr;
    }
    char* buffer = static_cast<char*>(SDL_malloc(static_cast<size_t>(size) + 1));
    if (!buffer) {
        engine_error("[STORAGE] Memory allocation failed while reading file, error: %s", SDL_GetError());
        return nullptr;
    }
    if (!SDL_ReadStorageFile(store, path, buffer, size)) {
        SDL_free(buffer);
        engine_error("[STORAGE] Error reading data from file: %s, error: %s", path, SDL_GetError());
        return nullptr;
    }
    // The extra byte allocated above holds this terminator, so a 10-byte file takes 11 bytes and
    // can be used as a C string.
    buffer[size] = '\0';
    return buffer;
}

char* storage_read_game_file(const char* path) { return storage_read_file(storage_game(), path); }
char* storage_read_user_file(const char* path) { return storage_read_file(storage_user(), path); }

// Empties the array, then adds each non-empty line; blank lines leave no entry, so "a\n\nb" gives
// 2. The text is overwritten, but the array holds copies, so it may be freed afterwards.
int32_t storage_parse_lines(char* text, string_array* lines) {
    string_array_reset(lines);
    char* cursor = text;
    while (*cursor) {
        while (*cursor == '\n') cursor++;
        if (!*cursor) break;
        char* line = cursor;
        char* end = std::strchr(cursor, '\n');
        if (end) {
            *end = '\0';
            cursor = end + 1;
        } else {
            // The last line has no newline; moving to the terminator ends the loop.
            cursor = line + std::strlen(line);
        }
        string_array_add(lines, line);
    }
    return lines->count;
}
