// The sprite tests' world: patterns on fake images, script objects to own sprites, and calling the sprite natives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingCanvas.h"
#include "graphics/pattern/PatRects.h"
#include "graphics/pattern/PatternList.h"
#include "graphics/sprite/DrawState.h"
#include "graphics/sprite/SpriteList.h"
#include "graphics/sprite/SpriteNatives.h"
#include "runtime/Kernel.h"
#include "runtime/NativeContract.h"
#include "runtime/NativeRegistry.h"
#include "runtime/Object.h"
#include "runtime/RTTI.h"
#include "runtime/String.h"
#include "runtime/ValueOps.h"

namespace varno::test {

class TSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenSprites().clear();
        ResetDrawState();
        Patterns().truncate(0);
        Kernel().setDrawFlag(true);
        m_owners = MakeCompiledClass("Owner", {});
        m_strings = MakeCompiledClass("String", {"_body"});
        SetStringClass(m_strings.get());
    }

    void TearDown() override {
        ScreenSprites().clear();
        ResetDrawState();
        Patterns().truncate(0);
        Kernel().setDrawFlag(false);
        for (TValue& v : m_held) {
            if (IsStringValue(v)) FreeStringBody(StringBody(AsObject(v)));
            Release(v);
        }
        SetStringClass(nullptr);
    }

    // A cut image of width × height named name whose patterns are rects, each with key.
    TFakeImage& addImage(const std::string& name, std::int32_t width, std::int32_t height,
                         std::initializer_list<TRect> rects, TColor key = 5) {
        auto surface = std::make_unique<TFakeImage>(name, width, height);
        TFakeImage& image = *surface;
        std::vector<TPatElem> patterns;
        for (const TRect& r : rects) patterns.push_back({r.left, r.top, r.right, r.bottom, key});
        m_images.push_back(std::make_unique<TPatRects>(std::move(surface), std::move(patterns)));
        Patterns().append(*m_images.back());
        return image;
    }

    // A new script object, held by the test (count 1) until it ends.
    TValue object() {
        TfObject* o = NewInstance(*m_owners);
        m_held.emplace_back();
        SetObject(m_held.back(), o);
        return m_held.back();
    }

    // A string value, held by the test until it ends.
    TValue text(std::string_view s) {
        m_held.emplace_back();
        SetString(m_held.back(), s);
        return m_held.back();
    }

    // The native name of the sprite natives (of either class).
    static TNativeRoutine native(std::string_view name) {
        TNativeRegistry registry({"classes.scr.Sprite", "classes.lang.Object"});
        RegisterSpriteNatives(registry);
        for (const char* cls : {"classes.scr.Sprite", "classes.lang.Object"}) {
            if (TNativeRoutine routine = registry.find(cls, name)) return routine;
        }
        ADD_FAILURE() << "no native " << name;
        return nullptr;
    }

    // Calls the native name on receiver with args as the interpreter does and returns the
    // result slot's value uncounted (the sprite natives leave a number or the receiver).
    TValue call(std::string_view name, const TValue& receiver, const std::vector<TValue>& args) {
        const auto n = static_cast<std::int32_t>(args.size());
        std::vector<TValue> stack(args.size() + 1);
        TValue* slot = &stack[args.size()];
        Assign(*slot, receiver);
        std::int32_t i = 1;
        for (const TValue& a : args) Assign(slot[-i++], a);
        if (TNativeRoutine routine = native(name)) routine(slot, n, 0);
        for (i = 1; i <= n; ++i) Release(slot[-i]);
        const TValue result = *slot;
        Release(*slot);
        return result;
    }
    // The same on a fresh object of the test.
    TValue call(std::string_view name, const std::vector<TValue>& args) { return call(name, object(), args); }

    // Draws the screen's list onto a fresh recording canvas and returns its lines.
    std::string drawn() {
        TRecordingCanvas canvas;
        ScreenSprites().drawList(canvas);
        return canvas.joined();
    }

    static TValue I(std::int32_t i) { return TValue::Int(i); }
    static TValue F(float f) { return TValue::Float(f); }

    TRTTI& ownerClass() { return *m_owners; }

private:
    static std::unique_ptr<TRTTI> MakeCompiledClass(const std::string& name, std::initializer_list<const char*> members) {
        auto cls = std::make_unique<TRTTI>(name, "");
        for (const char* member : members) cls->MemberIndexOf(member);
        cls->SetCompiled(true);
        return cls;
    }
    static void ResetDrawState() { DrawState() = TDrawState{}; }

    // Declared first so that they go last: the values below refer into their pools.
    std::unique_ptr<TRTTI> m_owners;
    std::unique_ptr<TRTTI> m_strings;
    std::vector<std::unique_ptr<TPatRects>> m_images;
    std::vector<TValue> m_held;
};

}  // namespace varno::test
