// The resource tree: dotted lookups, aliases, "$" globals, unique names, walks, writing back and removal.
#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "base/Error.h"
#include "base/MessageBox.h"
#include "resources/GlobalValue.h"
#include "resources/MarkupFile.h"
#include "runtime/NativeContract.h"
#include "runtime/Object.h"
#include "runtime/ValueOps.h"

namespace varno {
namespace {

using test::TTreeFixture;

// Most tests use this tree: the class Object two folders deep under classes.lang, an empty
// usrglobal folder that setRoot makes the folder of globals, and a folder "a" holding one param.
constexpr const char* kTree =
    "<resourcelist name=\"root\">"
    " <resourcelist name=\"classes\">"
    "  <resourcelist name=\"lang\">"
    "   <class name=\"Object\" src=\"Object.varno\" category=\"lang\"/>"
    "  </resourcelist>"
    " </resourcelist>"
    " <resourcelist name=\"usrglobal\"></resourcelist>"
    " <resourcelist name=\"a\"><param name=\"p\" value=\"1\"/></resourcelist>"
    "</resourcelist>";

class ResourceTree : public TTreeFixture {};

// Every part of a dotted name is matched without regard to letter case, and the empty name finds
// the root itself.
TEST_F(ResourceTree, DottedLookups) {
    TResource& root = setRoot(kTree);
    TRTTI* object = FindClass("classes.lang.Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(FindResource(""), &root);
    EXPECT_EQ(FindResource("Classes.LANG.object"), object);
    // "Object" is not a child of the root, so the answer comes from the alias the class
    // registered.
    EXPECT_EQ(FindResource("Object"), object);  // through the alias
    EXPECT_EQ(FindResource("classes.lang"), FindFolder("classes.lang"));
    EXPECT_EQ(FindResource("a.")->Name(), "a");  // a trailing point finds the child itself
    EXPECT_EQ(FindResource("a.p")->Name(), "p");
    EXPECT_EQ(FindResource("classes.Object"), nullptr);  // aliases answer one-part names at the root only
    EXPECT_EQ(FindResource("nothing.here"), nullptr);
    EXPECT_EQ(FindClass(""), nullptr);
    EXPECT_EQ(FindClass("classes.lang"), nullptr);
    EXPECT_EQ(FindFolder("classes.lang.Object"), nullptr);
    // A descendant's full name leaves out the root's own name, while the root alone is named
    // "root".
    EXPECT_EQ(FullName(*object), "classes.lang.Object");
    EXPECT_EQ(FullName(root), "root");
    // The class keeps its src as read ("Object.varno") but answers Src joined to the program
    // directory with a backslash.
    EXPECT_EQ(object->Src(), programDir() + "\\Object.varno");
}

TEST_F(ResourceTree, AClassOfAPageNeverTakesAKernelClassesShortName) {
    setRoot(kTree);
    TRTTI* kernelObject = FindClass("classes.lang.Object");
    // Mine is added while aliases are disabled, so it registers no alias, and later a bare "Mine"
    // finds nothing at the root.
    TAlias::SetEnabled(false);  // as while a page's classes are read
    FindFolder("a")->AddChild(ReadResourceText("<class name=\"Mine\" src=\"m.varno\"/>"));
    TAlias::SetEnabled(true);
    // Adding a second Object with aliases enabled must not take over the kernel class's alias.
    FindFolder("a")->AddChild(ReadResourceText("<class name=\"Object\" src=\"o.varno\"/>"));
    EXPECT_EQ(FindResource("Object"), kernelObject);
    EXPECT_EQ(FindResource("Mine"), nullptr);
    EXPECT_NE(FindResource("a.Mine"), nullptr);
}

TEST_F(ResourceTree, GlobalsAreMadeOnFirstUse) {
    setRoot(kTree);
    TResourceList* globals = GlobalFolder();
    ASSERT_NE(globals, nullptr);
    // A one-part "$" name that is not found is created as a child of the globals folder.
    TResource* score = FindResource("$score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->Parent(), globals);
    // A later lookup in other letter case finds the same variable, and the count stays at one.
    EXPECT_EQ(FindResource("$SCORE"), score);
    EXPECT_EQ(globals->Count(), 1);
    EXPECT_EQ(FindResource("$x.y"), nullptr);  // a dotted "$" name makes nothing
    EXPECT_EQ(globals->Count(), 1);
    // GlobalCell answers only "$" names.
    EXPECT_EQ(GlobalCell("plain"), nullptr);
    SetGlobal("$score", TValue::Int(7));
    EXPECT_EQ(GlobalCell("$score")->asInt(), 7);
    // A fresh variable holds the unset value naming it.
    EXPECT_EQ(GlobalCell("$fresh")->tag, tvUnset);
    // A name with markup characters is escaped on its way through the tag text.
    EXPECT_EQ(FindResource("$a\"b<c>")->Name(), "$a\"b<c>");
}

TEST_F(ResourceTree, UniqueNames) {
    TResource& folder = setRoot(
        "<resourcelist name=\"f\"><param name=\"page\"/><param name=\"page_1\"/><param name=\"mypage_7\"/></resourcelist>");
    // A free name comes back unchanged. A taken one loses its "_number" suffix and gets one more
    // than the largest suffix in the folder, counting other stems too: mypage_7 is why "page"
    // becomes page_8.
    EXPECT_EQ(UniqueName(folder, "page"), "page_8");
    EXPECT_EQ(UniqueName(folder, "page_1"), "page_8");
    EXPECT_EQ(UniqueName(folder, "PAGE"), "PAGE_8");  // the stem keeps the spelling it was given
    EXPECT_EQ(UniqueName(folder, "page_3"), "page_3");
    EXPECT_EQ(UniqueName(folder, "mypage_7"), "mypage_8");
    EXPECT_EQ(UniqueName(folder, "other"), "other");
}

TEST_F(ResourceTree, GlobalValuesWriteWhatTheirVariableHolds) {
    // A compiled string class is needed before MakeStringValue can build the string value for $s.
    useStrings();
    setRoot(kTree);
    // The three lookups create the globals in this order, which is the order of the written lines.
    FindResource("$n");
    FindResource("$s");
    FindResource("$o");
    SetGlobal("$n", TValue::Int(-12));
    TValue text;
    MakeStringValue("a\"b", text);
    SetGlobal("$s", text);
    SetGlobal("$o", TValue::Float(1.5f));
    TLines lines;
    GlobalFolder()->WriteTo(lines, "  ");
    // An integer is written as decimal. The string is written quoted with its quotes escaped, so
    // a"b becomes %22a%22b%22. The float 1.5 is written as an empty value.
    EXPECT_EQ(lines, (TLines{"  <resourcelist name=\"usrglobal\">",
                             "   <globalvalue name=\"$n\" value=\"-12\"/>",
                             "   <globalvalue name=\"$s\" value=\"%22a%22b%22\"/>",
                             "   <globalvalue name=\"$o\" value=\"\"/>",
                             "  </resourcelist>"}));
}

TEST_F(ResourceTree, WritingAndCloning) {
    TResource& root = setRoot(kTree);
    TLines lines;
    root.WriteTo(lines, "");
    // Each level indents one more space. An empty folder is written as separate open and close
    // lines.
    EXPECT_EQ(lines, (TLines{"<resourcelist name=\"root\">",
                             " <resourcelist name=\"classes\">",
                             "  <resourcelist name=\"lang\">",
                             "   <class name=\"Object\" src=\"Object.varno\" category=\"lang\"/>",
                             "  </resourcelist>",
                             " </resourcelist>",
                             " <resourcelist name=\"usrglobal\">",
                             " </resourcelist>",
                             " <resourcelist name=\"a\">",
                             "  <param name=\"p\" value=\"1\"/>",
                             " </resourcelist>",
                             "</resourcelist>"}));
    // Clone copies the folder with its children but returns it detached, with no parent.
    std::unique_ptr<TResource> copy = FindResource("a")->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Name(), "a");
    ASSERT_NE(copy->FindChild("p"), nullptr);
    EXPECT_EQ(dynamic_cast<TfParam*>(copy->FindChild("p"))->ValueText(), "1");
}

TEST_F(ResourceTree, NamesWalksAndIteration) {
    TResource& root = setRoot(kTree);
    TLines names;
    root.ListNames(names, "");
    // ListNames shows the root as "<root>" and every other node by its full dotted name, in
    // depth-first order with each parent before its children.
    EXPECT_EQ(names, (TLines{"<root>", "classes", "classes.lang", "classes.lang.Object", "usrglobal", "a", "a.p"}));

    struct TCollect : TResourceIterator {
        std::string seen;
        void Visit(TResource& node) override { seen += node.Name() + " "; }
    } collect;
    root.ForEach(collect);
    // ForEach visits in the same order, root included.
    EXPECT_EQ(collect.seen, "root classes lang Object usrglobal a p ");

    auto& folder = *FindFolder("a");
    // q is added after p, so the iterator returns p and then q.
    folder.AddChild(ReadResourceText("<param name=\"q\"/>"));
    auto it = folder.NewIterator();
    ASSERT_TRUE(it->HasNext());
    EXPECT_EQ(it->Next()->Name(), "p");
    // Remove takes out the node Next just returned, and iteration goes on with the one after it.
    it->Remove();
    ASSERT_TRUE(it->HasNext());
    EXPECT_EQ(it->Next()->Name(), "q");
    EXPECT_FALSE(it->HasNext());
    EXPECT_EQ(folder.Count(), 1);
    // Past the end, Next returns nullptr.
    EXPECT_EQ(it->Next(), nullptr);
    // A plain TResource that is not a folder gives no iterator.
    EXPECT_EQ(std::make_unique<TResource>("leaf", "")->NewIterator(), nullptr);
}

TEST_F(ResourceTree, FoldersDestroyTheirChildrenBeforeThemselves) {
    setRoot(kTree);
    auto marker = std::make_unique<TRTTI>("Marker", "");
    // Marker is marked compiled so that NewInstance can make objects from it. Each chosen node's
    // script value holds one.
    marker->SetCompiled(true);
    std::vector<std::string> destroyed;
    hooks().resources().onDestroy = [&](TResource& node) { destroyed.push_back(node.Name()); };
    for (const char* name : {"classes", "classes.lang", "a", "a.p"}) {
        SetObject(FindResource(name)->ScriptValue(), NewInstance(*marker));
    }
    DeleteByName("classes");
    DeleteByName("a.nothing");  // a name that is not there removes nothing
    DeleteByName("a");
    // lang is reported before classes and p before a, so a folder's children go before the folder.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"lang", "classes", "p", "a"}));
    EXPECT_EQ(FindResource("classes"), nullptr);
    // No marker instance is alive after the removals, so the removed nodes released their script
    // values.
    EXPECT_TRUE(marker->HasNoLiveInstances());
}

TEST_F(ResourceTree, AClassWithReferencedInstancesIsNotRemoved) {
    setRoot(kTree);
    TRTTI* object = FindClass("classes.lang.Object");
    object->SetCompiled(true);
    TValue held;
    // held keeps an instance of Object alive from outside the tree.
    SetObject(held, NewInstance(*object));
    // Removing a folder that holds the class throws EVarno and leaves the whole subtree in place.
    EXPECT_THROW(DeleteByName("classes"), EVarno);
    EXPECT_EQ(FindResource("classes.lang.Object"), object);
    auto it = FindFolder("classes.lang")->NewIterator();
    it->Next();
    // Removing through an iterator is refused in the same way.
    EXPECT_THROW(it->Remove(), EVarno);
    EXPECT_EQ(FindFolder("classes.lang")->Count(), 1);
    // Once the reference is dropped, the same deletion goes through.
    SetNull(held);
    DeleteByName("classes");
    EXPECT_EQ(FindResource("classes"), nullptr);
}

}  // namespace
}  // namespace varno
