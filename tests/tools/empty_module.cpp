// A module file that loads but exports neither GetType nor InitDLL.
extern "C" __attribute__((visibility("default"))) int NotAnEntryPoint() {
    return 0;
}
