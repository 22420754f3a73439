#pragma once

// While it lives, the program's calls of link() fail with EPERM, as on a disk that has
// no second names for a file. Only a test program linked with the link seam
// (qta_link_seam, which wraps the call at link time) can use it.
class LinkFailure {
public:
    LinkFailure();
    ~LinkFailure();
    LinkFailure(const LinkFailure &) = delete;
    LinkFailure &operator=(const LinkFailure &) = delete;

    // How many calls were made to fail.
    int failed() const;
};
