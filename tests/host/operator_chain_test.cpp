// Long chains and cycles of the MatrixOperator module's channels through the engine's own
// render pass: evaluation must not recurse down the chain, whatever the order of the file.
#include <gtest/gtest.h>

#include <vector>

#include "host_test_support.h"
#include "rux/module_entry.h"
#include "rux/operation_type.h"
#include "rux/rux_matrix_operator.h"

namespace {

using hosttest::Translation;

// An engine that knows the module's type, with a device channel and a constant matrix
// channel `step` (a translation by 1 along x).
struct ModuleScene {
    Kel_Engine engine;
    Kel_Channel* step = nullptr;

    ModuleScene() {
        EXPECT_TRUE(Rux_MatrixChannel::RegisterType(engine));
        EXPECT_TRUE(engine.RegisterChannelType(*GetType(), &InitDLL));
        engine.Create<Kel_DeviceChannel>();
        auto* m = engine.Create<Rux_MatrixChannel>();
        m->SetMatrix(Translation(1, 0, 0));
        step = m;
    }

    // `count` products, in the order of `operators`: operand 0 the next operator
    // (`closeCycle`: the last one's is the first), operand 1 `step`. Without a cycle, operator
    // k yields a translation by count - k.
    std::vector<Rux_MatrixChannel*> Products(int count, bool closeCycle) {
        std::vector<Rux_MatrixChannel*> operators;
        for (int k = 0; k < count; ++k) {
            Kel_Channel* op = engine.CreateChannel(kGuidMatrixOperator);
            EXPECT_NE(op, nullptr);
            static_cast<Rux_MatrixOperator*>(op)->SetOperationType(rux::OpMultiply);
            operators.push_back(static_cast<Rux_MatrixChannel*>(op));
        }
        for (int k = 0; k < count; ++k) {
            const bool last = k + 1 == count;
            if (!last || closeCycle) {
                Kel_Channel* next = operators[last ? 0 : static_cast<std::size_t>(k + 1)];
                EXPECT_TRUE(
                    operators[static_cast<std::size_t>(k)]->LinkChild(next, kGuidMatrixChannel, 0));
            }
            EXPECT_TRUE(
                operators[static_cast<std::size_t>(k)]->LinkChild(step, kGuidMatrixChannel, 1));
        }
        return operators;
    }
};

bool IsTranslationX(const MXMATRIX& m, float x) {
    return hosttest::SameBits(m, Translation(x, 0, 0));
}

// Saved with the head of the chain first, so that the order of the file is the worst order
// of evaluation; the chain is evaluated through the engine after LoadScene.
TEST(OperatorChain, HundredThousandOperatorsLoadedAndRendered) {
    constexpr int kCount = 100000;
    KelFileSaver saver;
    {
        ModuleScene source;
        source.Products(kCount, false);
        ASSERT_TRUE(source.engine.SaveScene(saver)) << saver.GetError();
        ASSERT_TRUE(saver.Finish());
    }
    ModuleScene scene;
    const int before = scene.engine.GetChannelCount();
    KelFileLoader loader(saver.GetBytes().data(), saver.GetBytes().size());
    ASSERT_TRUE(scene.engine.LoadScene(loader));
    const int firstOperator = 2 * before;  // after this scene's and the file's own two
    ASSERT_EQ(scene.engine.GetChannelCount(), 2 * before + kCount);
    auto* head = static_cast<Rux_MatrixChannel*>(scene.engine.GetChannelAt(firstOperator));
    auto* middle =
        static_cast<Rux_MatrixChannel*>(scene.engine.GetChannelAt(firstOperator + kCount / 2));
    auto* tail =
        static_cast<Rux_MatrixChannel*>(scene.engine.GetChannelAt(firstOperator + kCount - 1));
    for (int pass = 0; pass < 2; ++pass) {
        scene.engine.RenderPass();
        EXPECT_TRUE(IsTranslationX(head->GetMatrix(), static_cast<float>(kCount)));
        EXPECT_TRUE(IsTranslationX(middle->GetMatrix(), static_cast<float>(kCount - kCount / 2)));
        EXPECT_TRUE(IsTranslationX(tail->GetMatrix(), 1.0f));
    }
}

// A cycle is evaluated, each operator once a pass: the operator closing it reads the first
// one's value of the previous pass, so every pass adds one more turn round the cycle.
TEST(OperatorChain, CyclesEvaluateOnceAPassWithoutDeepRecursion) {
    for (const int count : {2, 3, 100000}) {
        SCOPED_TRACE(count);
        ModuleScene scene;
        const std::vector<Rux_MatrixChannel*> ops = scene.Products(count, true);
        for (int pass = 1; pass <= 3; ++pass) {
            scene.engine.RenderPass();
            EXPECT_TRUE(IsTranslationX(ops.front()->GetMatrix(), static_cast<float>(pass * count)));
            EXPECT_TRUE(IsTranslationX(ops.back()->GetMatrix(),
                                       static_cast<float>((pass - 1) * count + 1)));
        }
    }
}

// Links made or removed after the scene was prepared reorder the next pass: here a chain
// evaluated before another comes to read it.
TEST(OperatorChain, LinksChangedAfterPreparingReorder) {
    constexpr int kCount = 100000;
    ModuleScene scene;
    const std::vector<Rux_MatrixChannel*> first = scene.Products(kCount, false);
    const std::vector<Rux_MatrixChannel*> second = scene.Products(kCount, false);
    scene.engine.RenderPass();
    EXPECT_TRUE(IsTranslationX(first.front()->GetMatrix(), static_cast<float>(kCount)));
    ASSERT_EQ(first.back()->UnlinkChild(scene.step), 1);
    ASSERT_TRUE(first.back()->LinkChild(second.front(), kGuidMatrixChannel, 0));
    for (int pass = 0; pass < 2; ++pass) {
        scene.engine.RenderPass();
        EXPECT_TRUE(IsTranslationX(first.front()->GetMatrix(), static_cast<float>(2 * kCount - 1)));
    }
}

}  // namespace
