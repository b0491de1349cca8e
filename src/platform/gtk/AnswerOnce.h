#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/gtk/Ref.h"

namespace brindlow::gtk {

// What an answer is given: the engine object itself for a question held by reference.
template <typename Question>
Question& answered(Question& question) {
    return question;
}
template <typename T>
T* answered(Ref<T>& question) {
    return question.get();
}

// A question the engine waits on (a policy decision, a script dialog, a download's destination, a
// page's promise) that the core answers later, through a completion it may also drop. The question
// is held, and with it the engine object, until it is answered once; if the last holder lets it go
// unanswered it gets the engine's default answer, so the engine never waits forever.
template <typename Question>
class AnswerOnce {
public:
    using Answer = void (*)(decltype(answered(std::declval<Question&>())));

    AnswerOnce(Question question, Answer byDefault) : question_(std::move(question)), byDefault_(byDefault) {}
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;
    ~AnswerOnce() {
        if (question_) byDefault_(answered(*question_));
    }

    // Answers with `answer(question)`, unless the question is answered or let go already. The
    // question is taken first, so an answer that reaches back here finds it answered.
    template <typename Answering>
    void answer(Answering&& answer) {
        if (auto question = std::exchange(question_, std::nullopt)) std::forward<Answering>(answer)(answered(*question));
    }

    // Lets the question go unanswered: the engine's own handling answers it.
    void release() { question_.reset(); }

private:
    std::optional<Question> question_;
    Answer byDefault_;
};

// A question shared by the completions that may answer it.
template <typename Question>
std::shared_ptr<AnswerOnce<Question>> answerOnce(Question question, typename AnswerOnce<Question>::Answer byDefault) {
    return std::make_shared<AnswerOnce<Question>>(std::move(question), byDefault);
}

}  // namespace brindlow::gtk
