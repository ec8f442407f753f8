#pragma once

#include <string>

#include "Support/TestServer.h"

// A real HTTP server on 127.0.0.1 at an ephemeral port serving the small pages the web-view
// tests load: "/" has a button, a text field and a link, "/second" is another page, "/missing"
// answers 404, "/redirect" sends the browser to "/second" and "/closing" asks to close itself.
class PageServer {
  public:
    // The first page's background: the screencast tests look for it on the screen.
    static constexpr const char* kIndexColour = "#ff0000";

    PageServer() {
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                std::string("<html><head><title>Index</title></head><body style='margin:0;"
                            "background:") +
                    kIndexColour +
                    "'><button id='go' style='position:absolute;left:40px;top:50px;"
                    "width:120px;height:40px' onclick=\"this.textContent='clicked'\">press"
                    "</button><input id='field' style='position:absolute;left:40px;top:150px;"
                    "width:200px;height:30px'><a id='next' href='/second' style='position:"
                    "absolute;left:40px;top:250px'>next</a></body></html>",
                "text/html");
        });
        server_.Get("/second", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><title>Second</title></head><body style='background:"
                "#00ff00'>second</body></html>",
                "text/html");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body>not here</body></html>", "text/html");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/second");
        });
        server_.Get("/closing", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><body><button id='close' style='position:absolute;left:10px;"
                "top:10px;width:100px;height:40px' onclick='window.close()'>close"
                "</button></body></html>",
                "text/html");
        });
        server_.Start();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string Url(const std::string& path) const { return server_.Url(path); }

  private:
    TestServer server_;
};
