// A library that the broken test module needs and that is not beside it at run time.
extern "C" __attribute__((visibility("default"))) int ToolTestAbsentDependency() {
    return 7;
}
