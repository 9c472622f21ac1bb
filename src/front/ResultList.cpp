// Result lists and the count of live ones.
#include "front/ResultList.h"

#include <algorithm>

#include "front/LexElem.h"
#include "front/ListPool.h"

namespace varno {

// Items tag token pointers in their lowest bit.
static_assert(alignof(TLexElem) >= 2 && alignof(TResultList) >= 2);
// A vtable pointer, the count, the memo key and two items: 32 bytes, two lists to a cache line.
static_assert(sizeof(void*) != 8 || sizeof(TResultList) == 32);

namespace {

int64_t g_liveLists = 0;

}  // namespace

TResultList::TResultList() { ++g_liveLists; }

TResultList::~TResultList() {
    const uintptr_t* data = items();
    // Trees are larger than the caches: ask for every child before destroying the first, so
    // that their cache misses overlap instead of following one another.
    for (int32_t i = 0; i < m_size; ++i) __builtin_prefetch(reinterpret_cast<const void*>(data[i] & ~kTokenTag));
    for (int32_t i = 0; i < m_size; ++i) {
        if ((data[i] & kTokenTag) == 0) delete reinterpret_cast<TResultList*>(data[i]);
    }
    if (m_size > kInline) freeItems(m_heap);
    --g_liveLists;
}

void* TResultList::operator new(std::size_t size) { return PoolAllocate(size); }

void TResultList::operator delete(void* memory, std::size_t size) noexcept { PoolFree(memory, size); }

std::unique_ptr<TResultList> TResultList::makeEmpty() const { return std::make_unique<TResultList>(); }

std::string_view TResultList::typeName() const { return "TResultList"; }

uintptr_t* TResultList::allocateItems(uintptr_t capacity) {
    auto* array = static_cast<uintptr_t*>(PoolAllocate((capacity + 1) * sizeof(uintptr_t)));
    array[0] = capacity;
    return array;
}

void TResultList::freeItems(uintptr_t* array) { PoolFree(array, (array[0] + 1) * sizeof(uintptr_t)); }

void TResultList::pushToArray(uintptr_t item) {
    if (m_size == kInline) {
        uintptr_t* array = allocateItems(4);
        std::copy(m_inline, m_inline + kInline, array + 1);
        m_heap = array;
    } else if (static_cast<uintptr_t>(m_size) == m_heap[0]) {
        uintptr_t* array = allocateItems(m_heap[0] * 2);
        std::copy(m_heap + 1, m_heap + 1 + m_size, array + 1);
        freeItems(m_heap);
        m_heap = array;
    }
    m_heap[1 + m_size++] = item;
}

void TResultList::shrinkTo(int32_t n) {
    if (n >= m_size) return;
    if (m_size > kInline && n <= kInline) {
        uintptr_t* array = m_heap;
        std::copy(array + 1, array + 1 + n, m_inline);
        freeItems(array);
    }
    m_size = n;
}

void TResultList::deleteItem(int32_t i) {
    if (!inRange(i)) return;
    delete list(i);
    uintptr_t* data = items();
    std::copy(data + i + 1, data + m_size, data + i);
    shrinkTo(m_size - 1);
}

std::unique_ptr<TResultList> TResultList::takeList(int32_t i) {
    std::unique_ptr<TResultList> taken(list(i));
    if (!taken) return nullptr;
    uintptr_t* data = items();
    std::copy(data + i + 1, data + m_size, data + i);
    shrinkTo(m_size - 1);
    return taken;
}

int64_t TResultList::LiveCount() { return g_liveLists; }

}  // namespace varno
