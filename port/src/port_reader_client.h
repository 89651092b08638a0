// The window process's side of the port reader: a status register that reads through it.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "port/status_register.h"

namespace port {

class PortReaderClient final : public StatusRegister {
  public:
    // `origin` is the register the reader holds, let go of here (for its path and its failures);
    // `socket` this process's end, set to time out; `reader` the reader's process id.
    PortReaderClient(std::unique_ptr<StatusRegister> origin, int socket, pid_t reader);
    ~PortReaderClient() override;
    PortReaderClient(const PortReaderClient&) = delete;
    PortReaderClient& operator=(const PortReaderClient&) = delete;

    std::string path() const override { return origin_->path(); }
    RegisterRead read() override;
    std::string describeFailure(int error) const override;
    ReadCall readCall() const override { return {}; }
    void letGoAfterFork() override;

    // The failures of the reader itself, beside the register's own errno values.
    static constexpr int kReaderEnded = -1;
    static constexpr int kReaderSilent = -2;

  private:
    RegisterRead lose(int why);
    // Closes the socket and ends the reader, once; the socket is -1 afterwards.
    void stopReader();

    std::unique_ptr<StatusRegister> origin_;
    int socket_;  // -1 once the reader is stopped
    pid_t reader_;
};

// Ends `reader` (SIGKILL: it holds nothing that needs a goodbye) and reaps it.
void endReader(pid_t reader);

}  // namespace port
