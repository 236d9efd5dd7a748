// The vehicles on a track piece, oldest first: a double-ended queue made on the first vehicle.
// Most pieces never carry one, and an empty standard deque already allocates its first block.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>

class TDynamicObject;

class vehicle_queue {
public:
    using list = std::deque<TDynamicObject *>;
    using iterator = list::iterator;
    using const_iterator = list::const_iterator;

    bool empty() const { return !vehicles_ || vehicles_->empty(); }
    std::size_t size() const { return vehicles_ ? vehicles_->size() : 0; }

    TDynamicObject *front() const { return vehicles_->front(); }
    TDynamicObject *back() const { return vehicles_->back(); }

    // Walking a queue that was never made walks one shared empty list and makes nothing.
    iterator begin() { return vehicles_ ? vehicles_->begin() : none().begin(); }
    iterator end() { return vehicles_ ? vehicles_->end() : none().end(); }
    const_iterator begin() const { return vehicles_ ? vehicles_->cbegin() : none().cbegin(); }
    const_iterator end() const { return vehicles_ ? vehicles_->cend() : none().cend(); }

    void push_back(TDynamicObject *vehicle) { made().push_back(vehicle); }
    void pop_front() { vehicles_->pop_front(); }
    void pop_back() { vehicles_->pop_back(); }
    iterator erase(const_iterator at) { return vehicles_->erase(at); }
    void clear()
    {
        if (vehicles_) {
            vehicles_->clear();
        }
    }

private:
    list &made()
    {
        if (!vehicles_) {
            vehicles_ = std::make_unique<list>();
        }
        return *vehicles_;
    }
    static list &none()
    {
        static list empty; // never filled: only its begin and end are handed out
        return empty;
    }

    std::unique_ptr<list> vehicles_;
};
