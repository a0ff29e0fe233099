#include "live/JpegMemory.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <jerror.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVA_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVA_ARENA_POISON 1
#endif
#endif
#ifdef QUORVA_ARENA_POISON
#include <sanitizer/asan_interface.h>
// Under the address sanitizer the arena's free part is poisoned, so that a
// copy or fill by libjpeg past what it was given, or into a picture's memory
// after the picture ended, is reported.
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace quorva::live {

namespace {

// libjpeg's vector code reads and writes whole 32-byte words at row ends;
// its own manager pads rows to 64 bytes, and so does this one.
constexpr std::size_t kAlign = 64;
constexpr std::size_t kFirstBlock = std::size_t(256) << 10;

std::size_t roundUp(std::size_t n) {
    return (n + kAlign - 1) & ~(kAlign - 1);
}

JpegMemory::Manager* managerOf(j_common_ptr cinfo) {
    return reinterpret_cast<JpegMemory::Manager*>(cinfo->mem);
}

[[noreturn]] void outOfMemory(j_common_ptr cinfo) {
    cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
    cinfo->err->msg_parm.i[0] = 0;
    (*cinfo->err->error_exit)(cinfo);
    std::abort();  // error_exit does not return
}

// Calls libjpeg's own manager with itself installed, as its functions expect.
template <typename F>
auto handOn(j_common_ptr cinfo, F call) {
    JpegMemory::Manager* m = managerOf(cinfo);
    cinfo->mem = m->own;
    auto result = call(m->own);
    cinfo->mem = &m->pub;
    return result;
}

void* allocSmall(j_common_ptr cinfo, int pool, std::size_t bytes) {
    if (pool != JPOOL_IMAGE)
        return handOn(cinfo,
                      [&](jpeg_memory_mgr* own) { return own->alloc_small(cinfo, pool, bytes); });
    return managerOf(cinfo)->self->take(cinfo, bytes);
}

void* allocLarge(j_common_ptr cinfo, int pool, std::size_t bytes) {
    if (pool != JPOOL_IMAGE)
        return handOn(cinfo,
                      [&](jpeg_memory_mgr* own) { return own->alloc_large(cinfo, pool, bytes); });
    return managerOf(cinfo)->self->take(cinfo, bytes);
}

// Rows of `rowBytes`, each on its own aligned start, with their pointers.
template <typename Row>
Row* rowsOf(j_common_ptr cinfo, std::size_t rowBytes, JDIMENSION count) {
    JpegMemory* self = managerOf(cinfo)->self;
    const std::size_t stride = roundUp(std::max<std::size_t>(rowBytes, 1));
    if (count > 0 && stride > JpegMemory::kLimit / count) outOfMemory(cinfo);
    auto* rows = static_cast<Row*>(self->take(cinfo, sizeof(Row) * std::max<JDIMENSION>(count, 1)));
    auto* data =
        static_cast<std::byte*>(self->take(cinfo, stride * std::max<JDIMENSION>(count, 1)));
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = reinterpret_cast<Row>(data + stride * i);
    return rows;
}

JSAMPARRAY allocSarray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows) {
    if (pool != JPOOL_IMAGE)
        return handOn(cinfo, [&](jpeg_memory_mgr* own) {
            return own->alloc_sarray(cinfo, pool, samples, rows);
        });
    return rowsOf<JSAMPROW>(cinfo, std::size_t(samples) * sizeof(JSAMPLE), rows);
}

JBLOCKARRAY allocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows) {
    if (pool != JPOOL_IMAGE)
        return handOn(cinfo, [&](jpeg_memory_mgr* own) {
            return own->alloc_barray(cinfo, pool, blocks, rows);
        });
    return rowsOf<JBLOCKROW>(cinfo, std::size_t(blocks) * sizeof(JBLOCK), rows);
}

jvirt_sarray_ptr requestVirtSarray(j_common_ptr cinfo, int pool, boolean zero, JDIMENSION samples,
                                   JDIMENSION rows, JDIMENSION access) {
    return handOn(cinfo, [&](jpeg_memory_mgr* own) {
        return own->request_virt_sarray(cinfo, pool, zero, samples, rows, access);
    });
}

jvirt_barray_ptr requestVirtBarray(j_common_ptr cinfo, int pool, boolean zero, JDIMENSION blocks,
                                   JDIMENSION rows, JDIMENSION access) {
    return handOn(cinfo, [&](jpeg_memory_mgr* own) {
        return own->request_virt_barray(cinfo, pool, zero, blocks, rows, access);
    });
}

void realizeVirtArrays(j_common_ptr cinfo) {
    handOn(cinfo, [&](jpeg_memory_mgr* own) {
        own->realize_virt_arrays(cinfo);
        return 0;
    });
}

JSAMPARRAY accessVirtSarray(j_common_ptr cinfo, jvirt_sarray_ptr array, JDIMENSION start,
                            JDIMENSION rows, boolean writable) {
    return handOn(cinfo, [&](jpeg_memory_mgr* own) {
        return own->access_virt_sarray(cinfo, array, start, rows, writable);
    });
}

JBLOCKARRAY accessVirtBarray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start,
                             JDIMENSION rows, boolean writable) {
    return handOn(cinfo, [&](jpeg_memory_mgr* own) {
        return own->access_virt_barray(cinfo, array, start, rows, writable);
    });
}

void freePool(j_common_ptr cinfo, int pool) {
    if (pool == JPOOL_IMAGE) managerOf(cinfo)->self->reset();
    handOn(cinfo, [&](jpeg_memory_mgr* own) {
        own->free_pool(cinfo, pool);
        return 0;
    });
}

void selfDestruct(j_common_ptr cinfo) {
    JpegMemory::Manager* m = managerOf(cinfo);
    // The arena's blocks go with the JpegMemory object; libjpeg's manager frees itself and clears
    // cinfo->mem.
    cinfo->mem = m->own;
    m->own->self_destruct(cinfo);
    m->own = nullptr;
}

}  // namespace

void JpegMemory::install(j_decompress_ptr cinfo) {
    m_manager.own = cinfo->mem;
    m_manager.self = this;
    jpeg_memory_mgr& pub = m_manager.pub;
    pub.alloc_small = allocSmall;
    pub.alloc_large = allocLarge;
    pub.alloc_sarray = allocSarray;
    pub.alloc_barray = allocBarray;
    pub.request_virt_sarray = requestVirtSarray;
    pub.request_virt_barray = requestVirtBarray;
    pub.realize_virt_arrays = realizeVirtArrays;
    pub.access_virt_sarray = accessVirtSarray;
    pub.access_virt_barray = accessVirtBarray;
    pub.free_pool = freePool;
    pub.self_destruct = selfDestruct;
    pub.max_memory_to_use = m_manager.own->max_memory_to_use;
    pub.max_alloc_chunk = m_manager.own->max_alloc_chunk;
    cinfo->mem = &pub;
}

void JpegMemory::reinstall(j_decompress_ptr cinfo) {
    if (m_manager.own && cinfo->mem == m_manager.own) cinfo->mem = &m_manager.pub;
}

std::size_t JpegMemory::capacity() const {
    return m_total;
}

void* JpegMemory::take(j_common_ptr cinfo, std::size_t bytes) {
    if (bytes > kLimit) outOfMemory(cinfo);
    const std::size_t need = roundUp(std::max<std::size_t>(bytes, 1));
    // Blocks are taken in order; one that is too small for this request is
    // passed over for the next.
    while (m_block < m_blocks.size() && m_blocks[m_block].size - m_used < need) {
        ++m_block;
        m_used = 0;
    }
    if (m_block == m_blocks.size() && !grow(need)) outOfMemory(cinfo);
    std::byte* at = m_blocks[m_block].data.get() + m_used;
    m_used += need;
    ARENA_UNPOISON(at, need);
    return at;
}

bool JpegMemory::grow(std::size_t atLeast) {
    const std::size_t last = m_blocks.empty() ? kFirstBlock / 2 : m_blocks.back().size;
    const std::size_t size = std::max({atLeast, last * 2, kFirstBlock});
    if (m_total + size > kLimit) return false;
    Block b;
    b.data.reset(new (std::nothrow) std::byte[size]);
    if (!b.data) return false;
    ++m_heapAllocations;
    b.size = size;
    m_total += size;
    ARENA_POISON(b.data.get(), size);
    m_blocks.push_back(std::move(b));
    return true;
}

void JpegMemory::reset() {
    // A picture that needed more than one block gets one block of the whole
    // size for the next picture, so that steady pictures take nothing more.
    if (m_blocks.size() > 1) {
        const std::size_t total = m_total;
        m_blocks.clear();
        m_total = 0;
        if (!grow(total)) m_blocks.clear();
    }
    for (const Block& b : m_blocks) ARENA_POISON(b.data.get(), b.size);
    m_block = 0;
    m_used = 0;
}

}  // namespace quorva::live
