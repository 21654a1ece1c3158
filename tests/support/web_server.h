// A web server on loopback, and the signed packages that it may serve.
#pragma once

#include "base/text.h"
#include "base/thread.h"

namespace tolvane::test {

class WebServer {
public:
    struct Request {
        std::string method;
        std::string target; // with its query
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string body;
        std::string file; // sent in place of the body, from the disk
        std::string location;
        bool stalls = false;     // sends half of the body and then nothing
        bool sendsLength = true; // else the end of the connection ends the body
        int byteIntervalMs = 0;  // sends one byte of the body at a time, at this pace
    };

    WebServer();

    // "http://127.0.0.1:<port>", as the settings of section "Servers" take it.
    const std::string& Host() const { return m_host; }

    // Any other path gets 404.
    void Serve(const std::string& path, Reply reply);

    // Serves "<path>.sig" too, signed with this test's key, which it puts into the settings.
    void ServeSigned(const std::string& path, const std::string& content);

    std::vector<Request> Requests() const;

private:
    void Answer(LTaskContext& task, int socket);
    static void SendBody(LTaskContext& task, int socket, const Reply& reply);

    Descriptor m_socket;
    std::string m_host;
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<Request> m_requests;
    LDetachedThreads m_connections;
    LThread m_thread{"WEB"};
};

// The signature that a package of this file name and content needs.
std::string SignPackage(const std::string& name, const std::string& content);

struct ZipEntry {
    std::string name;
    std::string content;
    int mode = 0100644;
};

// The bytes of an archive made by Python's zipfile, which takes any name.
std::string MakeZip(const std::vector<ZipEntry>& entries);

// The archive with the size of every entry in both of its headers set to `size`, as a zip bomb that hides its size, or
// one that claims to fill the disk, would have it.
std::string WithFalseSizes(const std::string& archive, uint32_t size);

} // namespace tolvane::test
