#pragma once
// The network library (libcurl) on demand. The app's executable does not name libcurl among the
// libraries it needs: its two dozen libraries (TLS, Kerberos, LDAP, SSH and more) would each be
// loaded and relocated before main, and would lengthen every symbol lookup of the libraries opened
// after them (GTK's renderer among them). NetworkLibrary.cpp defines the functions of libcurl the
// kit calls; each hands the call to libcurl, opened on its own (RTLD_LOCAL) the first time one of
// them runs, or earlier on a thread of its own when main asks for it.
//
// Without libcurl the app cannot work: the first call says so on the standard error and ends the
// process with 127, as the dynamic loader does for a library it cannot find.

namespace pellak {

// Starts opening libcurl on a thread of its own, so that the launch's first request finds it
// ready; calls made meanwhile wait for it. Returns at once.
void openNetworkLibraryInBackground();

} // namespace pellak
