#pragma once

#include <memory>

namespace brindlow::sim {

// What the core answered to a callback the test fired; filled in when (and if) it answers.
template <class T>
struct Answered {
    bool answered = false;
    int times = 0;
    T value{};
};

template <class T>
using AnswerSlot = std::shared_ptr<Answered<T>>;

template <class T>
AnswerSlot<T> answerSlot() {
    return std::make_shared<Answered<T>>();
}

// A completion that stores its argument in the slot.
template <class T>
auto recordInto(const AnswerSlot<T>& slot) {
    return [slot](T value) {
        slot->answered = true;
        ++slot->times;
        slot->value = std::move(value);
    };
}

}  // namespace brindlow::sim
