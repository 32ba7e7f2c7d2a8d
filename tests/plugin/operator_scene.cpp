/*
 * Loads the module once per process with dlopen and resolves its GetType and InitDLL entry points.
 * Operators are built by calling InitDLL while the given engine is set current, and the previously
 * current engine is put back right after. OperatorScene's helpers sit on top of that. NewOperator
 * makes an engine-owned operator and sets its operation type. RecordLookups sends the engine's
 * child lookups into the same call log the recording channels write to. Evaluate starts a render
 * pass and clears that log before reading the matrix, so Calls then holds only the reads of that
 * one evaluation.
 */
#include "operator_scene.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace plugintest {
namespace {

// A null GUID stands for the plain GetChild lookup and is logged as "child". Any GUID not listed
// here is logged as "other".
const char* LinkKind(const GUID* linkGuid) {
    if (linkGuid == nullptr) return "child";
    if (*linkGuid == kGuidMatrixChannel) return "matrix";
    if (*linkGuid == kGuidVectorChannel) return "vector";
    if (*linkGuid == kGuidScalarChannel) return "scalar";
    if (*linkGuid == kGuidIndexedMatrixChannel) return "indexed";
    return "other";
}

// Matches the engine's lookup observer signature. The opaque pointer is the scene's CallLog, and
// both channel pointers are ignored, so an entry reads like "lookup.matrix(1)".
void RecordLookup(void* log, const Kel_Channel*, const GUID* linkGuid, int index,
                  const Kel_Channel*) {
    static_cast<CallLog*>(log)->Add("lookup", LinkKind(linkGuid), index);
}

}  // namespace

const ModuleEntries& LoadedModule() {
    // A function-local static, so the module is loaded on the first call only. A missing file or
    // entry point aborts the whole process instead of letting later calls go through null function
    // pointers.
    static const ModuleEntries entries = [] {
        void* handle = dlopen(MATRIX_OPERATOR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "cannot load the module: %s\n", dlerror());
            std::abort();
        }
        ModuleEntries e{handle,
                        reinterpret_cast<rux::GetTypeFunction>(dlsym(handle, rux::kGetTypeSymbol)),
                        reinterpret_cast<rux::InitDllFunction>(dlsym(handle, rux::kInitDllSymbol))};
        if (e.getType == nullptr || e.initDll == nullptr) {
            std::fprintf(stderr, "the module lacks GetType or InitDLL\n");
            std::abort();
        }
        return e;
    }();
    return entries;
}

Rux_MatrixOperator* MakeOperator(Kel_Engine& engine, bool adopt) {
    // The engine is current only for the InitDLL call. That is what lets the new operator find
    // this engine's device channel.
    Kel_Engine* const previous = Kel_Engine::SetCurrent(&engine);
    Kel_Channel* const channel = LoadedModule().initDll();
    Kel_Engine::SetCurrent(previous);
    if (channel == nullptr) return nullptr;
    if (adopt) engine.AddChannel(channel);
    // The engine may already have adopted the channel when this cast yields null, so a null return
    // does not mean nothing was created.
    return dynamic_cast<Rux_MatrixOperator*>(channel);
}

RecordingDeviceChannel* OperatorScene::AddDeviceChannel(bool attachDevice) {
    RecordingDeviceChannel* const channel = Add<RecordingDeviceChannel>(log_, "dc");
    if (attachDevice) channel->SetDevice(&device_);
    return channel;
}

Rux_MatrixOperator* OperatorScene::NewOperator(int type) {
    Rux_MatrixOperator* const op = MakeOperator(engine_);
    if (op != nullptr) op->SetOperationType(type);
    return op;
}

void OperatorScene::RecordLookups() {
    engine_.SetLookupObserver(&RecordLookup, &log_);
}

MXMATRIX OperatorScene::Evaluate(Rux_MatrixOperator& op) {
    // The log is cleared after BeginRenderPass, so anything logged while the pass starts is
    // dropped and only what GetMatrix reads remains.
    engine_.BeginRenderPass();
    log_.Clear();
    return op.GetMatrix();
}

}  // namespace plugintest
