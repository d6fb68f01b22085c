// Holds an exclusive record lock on a whole file for a while, as another counter's write or a
// running import holds it, for the figures of a counter that waits for it.
//   hold_lock FILE SECONDS
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold_lock FILE SECONDS\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    sleep(static_cast<unsigned>(std::atoi(argv[2])));
    return 0;
}
