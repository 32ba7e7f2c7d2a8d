// Cost of the MatrixOperator channel as the engine runs it.
//
// Evaluate/<code>: one GetMatrix that computes (a new render pass each time)
// for each operation code, with constant children and a render device, beside
// Bare/<code>: the math (or device) call that operation makes, on the same
// inputs, without the channel around it. The difference is the channel's own
// cost: the render-count check, the operand lookups and kind checks, the
// virtual value getters and the copies.
//
// RenderPass/...: one engine render pass over 100,000 operators, each the
// product of two constant matrices; reported per pass (Time) and per
// operator (per_operator).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corviel/corviel.h"
#include "mx/mx.h"
#include "rux/module_entry.h"
#include "rux/operation_type.h"
#include "rux/rux_matrix_operator.h"

namespace {

MXMATRIX Affine(float s, float x, float y, float z) {
    return MXMATRIX{s, 0.1f, 0, 0, -0.1f, s, 0.2f, 0, 0, -0.2f, s, 0, x, y, z, 1};
}

// An engine with a render device, its device channel, and one constant child
// of each kind an operation can read.
struct Scene {
    Kel_Engine engine;
    KelRenderDevice device;
    Kel_DeviceChannel* deviceChannel = nullptr;
    Rux_MatrixChannel* m0 = nullptr;
    Rux_MatrixChannel* m1 = nullptr;
    Kel_ConstantScalarChannel* scalar = nullptr;
    Kel_ConstantIndexedMatrixChannel* table = nullptr;
    Kel_ConstantVectorChannel* vectors[4] = {};

    Scene() {
        deviceChannel = engine.Create<Kel_DeviceChannel>();
        deviceChannel->SetDevice(&device);
        const MXMATRIX view = Affine(1, 0, 0, 5);
        device.SetTransform(TS_VIEW, &view);
        m0 = engine.Create<Rux_MatrixChannel>();
        m0->SetMatrix(Affine(2, 1, 2, 3));
        m1 = engine.Create<Rux_MatrixChannel>();
        m1->SetMatrix(Affine(0.5f, -1, 0, 4));
        scalar = engine.Create<Kel_ConstantScalarChannel>(1.25f);
        table = engine.Create<Kel_ConstantIndexedMatrixChannel>();
        const MXMATRIX entries[2] = {Affine(1, 0, 0, 0), Affine(3, 1, 1, 1)};
        table->SetMatrices(entries, 2);
        const MXVECTOR3 values[4] = {{1, 2, -3}, {0.3f, 0.8f, -0.2f}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 4; ++i)
            vectors[i] = engine.Create<Kel_ConstantVectorChannel>(values[i]);
    }

    // An operator of `code` with every operand the code may read linked.
    Rux_MatrixOperator* NewOperator(int code) {
        Kel_Engine::SetCurrent(&engine);
        auto* op = static_cast<Rux_MatrixOperator*>(engine.AddChannel(InitDLL()));
        op->SetOperationType(code);
        // The child at position 0 decides codes 2, 3, 4, 6 and 18.
        if (code == rux::OpOrthoZoom) op->LinkChild(scalar, kGuidScalarChannel);
        if (code == rux::OpTranslation) op->LinkChild(vectors[0], kGuidVectorChannel);
        op->LinkChild(m0, kGuidMatrixChannel);
        op->LinkChild(m1, kGuidMatrixChannel);
        if (code != rux::OpOrthoZoom) op->LinkChild(scalar, kGuidScalarChannel);
        for (int i = code == rux::OpTranslation ? 1 : 0; i < 4; ++i) {
            op->LinkChild(vectors[i], kGuidVectorChannel);
        }
        op->LinkChild(table, kGuidIndexedMatrixChannel);
        return op;
    }
};

void Evaluate(benchmark::State& state, int code) {
    Scene scene;
    Rux_MatrixOperator* op = scene.NewOperator(code);
    for (auto _ : state) {
        scene.engine.BeginRenderPass();
        MXMATRIX m = op->GetMatrix();
        benchmark::DoNotOptimize(m);
    }
}

// The call each code makes, with the inputs its operands deliver.
void Bare(benchmark::State& state, int code) {
    Scene scene;
    MXMATRIX a = scene.m0->GetMatrix();
    MXMATRIX b = scene.m1->GetMatrix();
    MXVECTOR3 v0 = scene.vectors[0]->GetVector();
    MXVECTOR3 v1 = scene.vectors[1]->GetVector();
    MXVECTOR3 up{0, 1, 0};
    MXPLANE plane{a._31, a._32, a._33, -(a._43 * a._33 + a._42 * a._32 + a._41 * a._31)};
    MXVECTOR4 light{v0.x, v0.y, v0.z, 1};
    float s = scene.scalar->GetScalar();
    MXMATRIX out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(v0);
        switch (code) {
            case rux::OpMultiply:
                MxMatrixMultiply(&out, &a, &b);
                break;
            case rux::OpInverse:
                MxMatrixInverse(&out, nullptr, &a);
                break;
            case rux::OpRotation:
            case rux::OpDirectionFrame: {
                MXVECTOR3 r[3] = {v0, v1, up};
                for (MXVECTOR3& x : r) MxVec3Normalize(&x, &x);
                benchmark::DoNotOptimize(r);
                break;
            }
            case rux::OpDeviceView:
                scene.device.GetTransform(TS_VIEW, &out);
                break;
            case rux::OpDeviceProjection:
                scene.device.GetTransform(TS_PROJECTION, &out);
                break;
            case rux::OpDeviceWorld:
                scene.device.GetTransform(TS_WORLD, &out);
                break;
            case rux::OpOrthoZoom:
                MxMatrixOrthoLH(&out, 0.62f, 0.46f, 200.0f, 10000.0f);
                break;
            case rux::OpLookAt:
                MxMatrixLookAtLH(&out, &v0, &v1, &up);
                break;
            case rux::OpReflect:
                MxMatrixReflect(&out, &plane);
                break;
            case rux::OpShadow:
                MxMatrixShadow(&out, &light, &plane);
                break;
            case rux::OpTranspose:
                MxMatrixTranspose(&out, &a);
                break;
            case rux::OpDeviceChannelMatrix:
                out = scene.deviceChannel->GetMatrix();
                break;
            case rux::OpYawPitchRoll:
                MxMatrixRotationYawPitchRoll(&out, v0.x, v0.y, v0.z);
                break;
            case rux::OpAxisAngle:
                MxMatrixRotationAxis(&out, &v0, s);
                break;
            case rux::OpIndexedMatrix:
                out = scene.table->GetMatrixForIndex(1);
                break;
        }
        benchmark::DoNotOptimize(out);
    }
}

// The operation codes and, where there is one, the call that does their work.
struct CodeInfo {
    int code;
    const char* name;
    const char* bare;  // null: the operation only copies values
};

constexpr CodeInfo kCodes[] = {
    {0, "00_StoredMatrix", nullptr},
    {1, "01_Multiply", "MxMatrixMultiply"},
    {2, "02_Inverse", "MxMatrixInverse"},
    {3, "03_Movement", nullptr},
    {4, "04_Rotation", "3x MxVec3Normalize"},
    {5, "05_DeviceView", "IRenderDevice::GetTransform"},
    {6, "06_OrthoZoom", "MxMatrixOrthoLH"},
    {7, "07_LookAt", "MxMatrixLookAtLH"},
    {8, "08_Reflect", "MxMatrixReflect"},
    {9, "09_Shadow", "MxMatrixShadow"},
    {10, "10_Transpose", "MxMatrixTranspose"},
    {11, "11_DeviceProjection", "IRenderDevice::GetTransform"},
    {12, "12_Unassigned", nullptr},
    {13, "13_DeviceWorld", "IRenderDevice::GetTransform"},
    {14, "14_DeviceChannelMatrix", "Kel_DeviceChannel::GetMatrix"},
    {15, "15_ScaleDiagonal", nullptr},
    {16, "16_YawPitchRoll", "MxMatrixRotationYawPitchRoll"},
    {17, "17_AxisAngle", "MxMatrixRotationAxis"},
    {18, "18_Translation", nullptr},
    {19, "19_RowLengths", nullptr},
    {20, "20_TranslationToRow3", nullptr},
    {21, "21_Basis", nullptr},
    {22, "22_IndexedMatrix", "GetMatrixForIndex"},
    {23, "23_DirectionFrame", "3x MxVec3Normalize"},
    {24, "24_OutOfRange", nullptr},
};

constexpr int kSceneOperators = 100000;

// `ownOperands`: each operator has two constant channels of its own (300,000
// channels in the pass); otherwise all share the same two.
void RenderPass(benchmark::State& state, bool ownOperands) {
    Kel_Engine engine;
    Rux_MatrixChannel* shared[2] = {engine.Create<Rux_MatrixChannel>(),
                                    engine.Create<Rux_MatrixChannel>()};
    shared[0]->SetMatrix(Affine(2, 1, 2, 3));
    shared[1]->SetMatrix(Affine(0.5f, -1, 0, 4));
    std::vector<MXMATRIX> targets(kSceneOperators);
    for (int i = 0; i < kSceneOperators; ++i) {
        Rux_MatrixChannel* a = shared[0];
        Rux_MatrixChannel* b = shared[1];
        if (ownOperands) {
            a = engine.Create<Rux_MatrixChannel>();
            b = engine.Create<Rux_MatrixChannel>();
            a->SetMatrix(Affine(1.0f + 1e-5f * static_cast<float>(i), 1, 2, 3));
            b->SetMatrix(Affine(0.5f, -1, 0, 4));
        }
        auto* op = static_cast<Rux_MatrixOperator*>(engine.AddChannel(InitDLL()));
        op->LinkChild(a, kGuidMatrixChannel);
        op->LinkChild(b, kGuidMatrixChannel);
        op->SetTargetMatrix(&targets[static_cast<std::size_t>(i)]);
    }
    engine.RenderPass();  // prepares the scene outside the timing
    for (auto _ : state) {
        engine.RenderPass();
        benchmark::ClobberMemory();
    }
    state.counters["operators"] = kSceneOperators;
    state.counters["channels"] = engine.GetChannelCount();
    // Seconds per operator (the report prints it with its SI prefix).
    state.counters["per_operator"] =
        benchmark::Counter(kSceneOperators, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
    for (const CodeInfo& c : kCodes) {
        benchmark::RegisterBenchmark((std::string("Evaluate/") + c.name).c_str(), Evaluate, c.code);
        if (c.bare != nullptr) {
            benchmark::RegisterBenchmark((std::string("Bare/") + c.name + "/" + c.bare).c_str(),
                                         Bare, c.code);
        }
    }
    benchmark::RegisterBenchmark("RenderPass/100000_operators/shared_operands", RenderPass, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RenderPass/100000_operators/own_operands", RenderPass, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
