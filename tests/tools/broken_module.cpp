// A module file whose dependency cannot be found: loading it must fail with the loader's
// message naming that dependency.
extern "C" int ToolTestAbsentDependency();

extern "C" __attribute__((visibility("default"))) void* GetType() {
    static int record = ToolTestAbsentDependency();
    return &record;
}
