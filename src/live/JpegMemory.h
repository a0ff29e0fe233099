#pragma once
// A memory manager for libjpeg that keeps a picture's working memory for the
// next picture. libjpeg takes the memory of each picture (its tables, row
// buffers and converter state) from the heap when the picture starts and gives
// it back when it ends: about ten allocations a picture, 25 pictures a second
// in the live view. Installed on a decompressor, this manager serves those
// allocations from one arena that is emptied, not freed, when the picture
// ends. Once the arena has grown to what pictures of a size need, a picture
// costs no heap allocation at all. What lives as long as the decompressor,
// and the virtual arrays of multi-scan pictures, stay with libjpeg's own
// manager.

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace quorva::live {

class JpegMemory {
public:
    // One picture never gets more than this; beyond it the picture fails as
    // out of memory.
    static constexpr std::size_t kLimit = std::size_t(256) << 20;

    JpegMemory() = default;
    JpegMemory(const JpegMemory&) = delete;
    JpegMemory& operator=(const JpegMemory&) = delete;

    // Takes over the picture allocations of `cinfo`, created with
    // jpeg_create_decompress. This object must outlive it until
    // jpeg_destroy_decompress.
    void install(j_decompress_ptr cinfo);
    // After an error left libjpeg's own manager in place (an error inside a
    // call handed on to it), puts this one back.
    void reinstall(j_decompress_ptr cinfo);

    // What the arena holds, and how often it took memory from the heap.
    std::size_t capacity() const;
    int heapAllocations() const { return m_heapAllocations; }

    // The manager libjpeg calls; first member, so the two convert.
    struct Manager {
        jpeg_memory_mgr pub;
        jpeg_memory_mgr* own = nullptr;
        JpegMemory* self = nullptr;
    };

    // Picture memory for `cinfo`: aligned for libjpeg's vector code, or an
    // out-of-memory error through the error manager (which does not return).
    void* take(j_common_ptr cinfo, std::size_t bytes);
    // The picture ended: its memory is free again.
    void reset();

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        std::size_t size = 0;
    };
    bool grow(std::size_t atLeast);

    Manager m_manager{};
    std::vector<Block> m_blocks;
    std::size_t m_block = 0;  // the block being filled
    std::size_t m_used = 0;   // bytes taken from it
    std::size_t m_total = 0;
    int m_heapAllocations = 0;
};

}  // namespace quorva::live
