/* Preloaded into sanitizer test runs: keeps every shared library mapped until
   exit. SDL unloads the system libraries it opened at shut-down; without this
   the leak checker, which runs after that, can neither name those libraries
   nor see the memory their globals still reference. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
