#include "platform/gtk/PamPasswordCheck.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace brindlow::gtk {

namespace {

void dropAnswers(pam_response* answers, int count) {
    for (int i = 0; i < count; ++i) {
        if (!answers[i].resp) continue;
        explicit_bzero(answers[i].resp, std::strlen(answers[i].resp));
        std::free(answers[i].resp);
    }
    std::free(answers);
}

// What the conversation works with: the password it answers with, and where messages go.
struct Conversation {
    const SecretBytes& password;
    const PamMessage& told;
};

// Answers every question PAM asks without echo with the password, and nothing else: a service that
// asks for more than a password is not one this dialog can serve. Messages go to the caller. PAM
// wipes and frees the answers.
int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    const auto& conversation = *static_cast<const Conversation*>(data);
    const SecretBytes& password = conversation.password;
    auto* answers = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!answers) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_ERROR_MSG || style == PAM_TEXT_INFO) {
            if (conversation.told && messages[i]->msg) conversation.told(messages[i]->msg);
            continue;
        }
        auto* copy = style == PAM_PROMPT_ECHO_OFF ? static_cast<char*>(std::malloc(password.size() + 1)) : nullptr;
        if (!copy) {
            dropAnswers(answers, i);
            return style == PAM_PROMPT_ECHO_OFF ? PAM_BUF_ERR : PAM_CONV_ERR;
        }
        std::memcpy(copy, password.bytes().data(), password.size());
        copy[password.size()] = '\0';
        answers[i].resp = copy;
    }
    *responses = answers;
    return PAM_SUCCESS;
}

}  // namespace

bool pamAccepts(const std::string& service, const std::string& user, const SecretBytes& password,
                const PamMessage& told) {
    if (user.empty() || password.empty()) return false;
    // A password with a NUL in it cannot be handed over whole: refuse it rather than cut it short.
    for (std::uint8_t byte : password.bytes())
        if (byte == 0) return false;
    Conversation talk{password, told};
    const pam_conv conversation{converse, &talk};
    pam_handle_t* handle = nullptr;
    if (pam_start(service.c_str(), user.c_str(), &conversation, &handle) != PAM_SUCCESS) return false;
    // Not silent: what the modules say ("Place your finger on the reader") is shown to the owner.
    int status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS) status = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, status);
    return status == PAM_SUCCESS;
}

std::string sessionOwner() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return {};
    return found->pw_name;
}

}  // namespace brindlow::gtk
