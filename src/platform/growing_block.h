#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// Values of a plain type in one block of memory that grows and shrinks with realloc: a large block grows and gives
// back its spare room where it is, the system moving its pages, instead of being copied into a second block while
// the first is still held. New values are 0.
template <typename T> class GrowingBlock {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingBlock() = default;
    GrowingBlock(qsizetype size, T value) {
        resize(size);
        fill(value);
    }
    GrowingBlock(const GrowingBlock& other) {
        reserve(other.m_size);
        copyIn(other.m_data, other.m_size);
    }
    GrowingBlock(GrowingBlock&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    GrowingBlock& operator=(GrowingBlock other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~GrowingBlock() { std::free(m_data); }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* constData() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    T& operator[](qsizetype i) { return m_data[i]; }
    T operator[](qsizetype i) const { return m_data[i]; }

    void resize(qsizetype size) {
        if (size > m_capacity)
            reallocate(std::max(size, m_capacity + m_capacity / 2));
        if (size > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, size_t(size - m_size) * sizeof(T));
        m_size = size;
    }
    void append(T value) {
        resize(m_size + 1);
        m_data[m_size - 1] = value;
    }
    void remove(qsizetype at, qsizetype count) {
        if (count == 0)
            return;
        std::memmove(static_cast<void*>(m_data + at), m_data + at + count, size_t(m_size - at - count) * sizeof(T));
        m_size -= count;
    }
    void fill(T value) { std::fill_n(m_data, m_size, value); }
    void reserve(qsizetype capacity) {
        if (capacity > m_capacity)
            reallocate(capacity);
    }
    // Gives back the room beyond the values.
    void squeeze() {
        if (m_size < m_capacity)
            reallocate(m_size);
    }

private:
    void reallocate(qsizetype capacity) {
        if (capacity == 0) {
            std::free(std::exchange(m_data, nullptr));
            m_capacity = 0;
            return;
        }
        void* grown = std::realloc(static_cast<void*>(m_data), size_t(capacity) * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
    }
    void copyIn(const T* from, qsizetype count) {
        if (count > 0)
            std::memcpy(static_cast<void*>(m_data), from, size_t(count) * sizeof(T));
        m_size = count;
    }

    T* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace platform
