// A full disk for a test piece run in a forked child: a small tmpfs mounted over a folder in a
// mount namespace of the child's own, then filled to its last byte.
#pragma once
#include <sched.h>
#include <sys/mount.h>

#include <fstream>
#include <string>

// Mounts a 256 KiB tmpfs over `folder`, seen by this process alone; needs root.
inline bool MountSmallDisk(const std::string& folder) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
}

// Takes every byte left on the disk with the file `path`, a block at a time, then by bytes.
inline void FillDisk(const std::string& path) {
  {
    std::ofstream fill(path, std::ios::binary);
    const std::string block(4096, 'F');
    while (fill.write(block.data(), block.size())) fill.flush();
  }
  std::ofstream fill(path, std::ios::binary | std::ios::app);
  while (fill.put('F')) fill.flush();
}
