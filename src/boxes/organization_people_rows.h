#pragma once

#include "boxes/organization_nodes.h"

#include <utility>
#include <vector>

// The rows of the department tree's people, by their number, in blocks of
// a thousand that never move: pages bring hundreds of people at once, and a
// block allocated now and then costs far less than a row or a few at a time.
class OrganizationPeopleRows {
public:
    template <typename... Args>
    OrganizationInnerPeer &add(Args &&...args) {
        if (blocks_.empty() || blocks_.back().size() == blockSize) {
            blocks_.emplace_back();
            blocks_.back().reserve(blockSize);
        }
        blocks_.back().emplace_back(std::forward<Args>(args)...);
        ++size_;
        return blocks_.back().back();
    }
    const OrganizationInnerPeer &operator[](size_t row) const { return blocks_[row / blockSize][row % blockSize]; }
    size_t size() const { return size_; }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t blockSize = 1024;
    std::vector<std::vector<OrganizationInnerPeer>> blocks_;
    size_t size_ = 0;
};
