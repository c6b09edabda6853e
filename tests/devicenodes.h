// Device nodes for tests of what a program does with a device in place of a
// file. A test makes its own node, in its own folder, with the numbers of a
// harmless device, so a program that replaced or wrote it would touch
// nothing of the machine's.
#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Whether this test may make device nodes: only root can, and not every
// machine lets even root (a container without the right). Tries one in the
// current directory, the test's own, and removes it.
inline int canmakedevicenodes() {
    const char probe[] = "devicenode.probe";
    if (mknod(probe, S_IFCHR | 0600, makedev(1, 3)) != 0) return 0;
    unlink(probe);
    return 1;
}
