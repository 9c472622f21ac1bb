// A parse result: an ordered list of tokens and nested result lists, the base of every tree node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "front/Forward.h"

namespace varno {

// A result list owns the result lists in it, never the tokens (the token list owns those).
class TResultList {
public:
    TResultList();
    virtual ~TResultList();
    TResultList(const TResultList&) = delete;
    TResultList& operator=(const TResultList&) = delete;

    // A new, empty list of the same class: how the parser instantiates a node's prototype.
    virtual std::unique_ptr<TResultList> makeEmpty() const;
    // The class name ("TResultList", "G_While"), for dumps and messages.
    virtual std::string_view typeName() const;

    int32_t count() const { return m_size; }
    bool isToken(int32_t i) const { return inRange(i) && (items()[i] & kTokenTag) != 0; }
    // Item i as a token; nullptr when it is a list or there is no item i.
    const TLexElem* token(int32_t i) const {
        return isToken(i) ? reinterpret_cast<const TLexElem*>(items()[i] & ~kTokenTag) : nullptr;
    }
    // Item i as a list; nullptr when it is a token or there is no item i.
    TResultList* list(int32_t i) const {
        return inRange(i) && (items()[i] & kTokenTag) == 0 ? reinterpret_cast<TResultList*>(items()[i]) : nullptr;
    }

    void addToken(const TLexElem* token) { push(reinterpret_cast<uintptr_t>(token) | kTokenTag); }
    void addList(std::unique_ptr<TResultList> list) { push(reinterpret_cast<uintptr_t>(list.release())); }
    // Destroys item i if it is a list, and removes it.
    void deleteItem(int32_t i);
    // Removes item i, a list, and hands it to the caller.
    std::unique_ptr<TResultList> takeList(int32_t i);

    // Result lists alive in the process, prototypes included; a leak indicator.
    static int64_t LiveCount();

    // A parse makes a hundred thousand lists that the compiler destroys soon after: they and
    // their item arrays come from the block pool (ListPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

private:
    friend class TParser;

    // An item is a pointer to a token (tagged in its lowest bit) or to a list. Most nodes hold
    // one or two items, which live inside the object; from three on the items move to an
    // array whose first word is its capacity.
    static constexpr uintptr_t kTokenTag = 1;
    static constexpr int32_t kInline = 2;

    bool inRange(int32_t i) const { return i >= 0 && i < m_size; }
    const uintptr_t* items() const { return m_size <= kInline ? m_inline : m_heap + 1; }
    uintptr_t* items() { return m_size <= kInline ? m_inline : m_heap + 1; }
    void push(uintptr_t item) {
        if (m_size < kInline) {
            m_inline[m_size++] = item;
        } else {
            pushToArray(item);
        }
    }
    void pushToArray(uintptr_t item);
    // Removes the items from index n on without destroying them.
    void shrinkTo(int32_t n);
    static uintptr_t* allocateItems(uintptr_t capacity);
    static void freeItems(uintptr_t* array);

    int32_t m_size = 0;
    // The parser's memo key for the sequence match that produced this list; 0 when none.
    uint32_t m_memoKey = 0;
    union {
        uintptr_t m_inline[kInline];
        uintptr_t* m_heap;
    };
};

}  // namespace varno
