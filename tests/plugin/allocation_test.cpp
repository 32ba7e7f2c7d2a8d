// The evaluation path allocates nothing: render passes over operators of
// every code, with constant children and a device, counted by the test
// program's global allocator.
#include "alloc_hooks.h"
#include "operator_scene.h"

namespace {

TEST(EvaluationPath, AllocatesNothing) {
    Kel_Engine engine;
    KelRenderDevice device;
    auto* deviceChannel = engine.Create<Kel_DeviceChannel>();
    deviceChannel->SetDevice(&device);

    auto* m0 = engine.Create<Rux_MatrixChannel>();
    auto* m1 = engine.Create<Rux_MatrixChannel>();
    m0->SetMatrix(MXMATRIX{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1});
    auto* scalar = engine.Create<Kel_ConstantScalarChannel>(0.5f);
    auto* table = engine.Create<Kel_ConstantIndexedMatrixChannel>();
    const MXMATRIX entries[2] = {m0->GetMatrix(), m1->GetMatrix()};
    ASSERT_TRUE(table->SetMatrices(entries, 2));
    Kel_Channel* vectors[4];
    for (int i = 0; i < 4; ++i) {
        const float f = static_cast<float>(i + 1);
        vectors[i] = engine.Create<Kel_ConstantVectorChannel>(MXVECTOR3{f, -f, 0.5f * f});
    }

    std::vector<Rux_MatrixOperator*> ops;
    MXMATRIX targets[26];
    for (int code = -1; code <= 24; ++code) {
        Rux_MatrixOperator* op = plugintest::MakeOperator(engine);
        ASSERT_NE(op, nullptr);
        op->SetOperationType(code);
        // Position 0 decides codes 2, 3, 4, 6 and 18: give each its kind.
        if (code == 6) {
            ASSERT_TRUE(op->LinkChild(scalar, kGuidScalarChannel));
        } else if (code == 18) {
            ASSERT_TRUE(op->LinkChild(vectors[0], kGuidVectorChannel));
        } else {
            ASSERT_TRUE(op->LinkChild(m0, kGuidMatrixChannel));
            ASSERT_TRUE(op->LinkChild(m1, kGuidMatrixChannel));
            ASSERT_TRUE(op->LinkChild(scalar, kGuidScalarChannel));
        }
        for (Kel_Channel* v : vectors) ASSERT_TRUE(op->LinkChild(v, kGuidVectorChannel));
        ASSERT_TRUE(op->LinkChild(table, kGuidIndexedMatrixChannel));
        op->SetTargetMatrix(&targets[code + 1]);
        ops.push_back(op);
    }
    // Operators of operators: a product of two products.
    Rux_MatrixOperator* top = plugintest::MakeOperator(engine);
    ASSERT_TRUE(top->LinkChild(ops[2], kGuidMatrixChannel));
    ASSERT_TRUE(top->LinkChild(ops[3], kGuidMatrixChannel));

    engine.RenderPass();  // prepares the scene and makes the first math calls

    const std::size_t before = plugintest::AllocationCount();
    for (int pass = 0; pass < 10; ++pass) {
        engine.RenderPass();
        for (Rux_MatrixOperator* op : ops) {
            static_cast<void>(op->GetMatrix());
            static_cast<void>(op->CalculateMatrix());
        }
        static_cast<void>(top->GetMatrix());
    }
    EXPECT_EQ(plugintest::AllocationCount(), before);
}

}  // namespace
