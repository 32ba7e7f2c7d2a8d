// The module as the engine uses it: loaded with the platform loader from the
// build tree, operators made through its InitDLL, and a scene fixture with an
// engine, a render device, its device channel and recording children.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "corviel/corviel.h"
#include "recording_channels.h"
#include "rux/module_entry.h"
#include "rux/rux_matrix_operator.h"

namespace plugintest {

// The build tree's module file and the entry points found in it by name.
struct ModuleEntries {
    void* handle;
    rux::GetTypeFunction getType;
    rux::InitDllFunction initDll;
};
const ModuleEntries& LoadedModule();

// A new operator through the module's InitDLL while `engine` is current, so it
// finds that engine's device channel. Owned by the engine when `adopt`.
Rux_MatrixOperator* MakeOperator(Kel_Engine& engine, bool adopt = true);

class OperatorScene : public ::testing::Test {
  protected:
    // The device channel the next operators find; `attachDevice` gives it the
    // scene's render device.
    RecordingDeviceChannel* AddDeviceChannel(bool attachDevice = true);
    // An operator of the given operation type, owned by the engine.
    Rux_MatrixOperator* NewOperator(int type);

    template <class T, class... Args>
    T* Add(Args&&... args) {
        return engine_.Create<T>(std::forward<Args>(args)...);
    }
    RecordingMatrixChannel* Matrix(const char* name, const MXMATRIX& m) {
        return Add<RecordingMatrixChannel>(log_, name, m);
    }
    RecordingVectorChannel* Vector(const char* name, const MXVECTOR3& v) {
        return Add<RecordingVectorChannel>(log_, name, v);
    }
    RecordingScalarChannel* Scalar(const char* name, float s) {
        return Add<RecordingScalarChannel>(log_, name, s);
    }
    RecordingIndexedMatrixChannel* Indexed(const char* name, const MXMATRIX& m) {
        return Add<RecordingIndexedMatrixChannel>(log_, name, m);
    }

    // Starts a render pass, clears the log and asks `op` for its matrix once.
    MXMATRIX Evaluate(Rux_MatrixOperator& op);
    // Calls recorded since the last Evaluate (or Clear).
    std::vector<std::string> Calls() const {
        return log_.Calls();
    }
    // From now on the engine's child lookups go into the same log, between
    // the reads: "lookup.matrix(1)" for GetChildFromLinkGuid with the matrix
    // link GUID and index 1, "lookup.child(0)" for GetChild(0).
    void RecordLookups();

    // The log outlives the engine and every channel writing to it.
    CallLog log_;
    KelRenderDevice device_;
    Kel_Engine engine_;
};

}  // namespace plugintest
