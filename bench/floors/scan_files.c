/* Floor of the analyser row: per file open, read 4 KiB, fstat, pread the last 128 bytes, close.
   Usage: floor_scan_files FILE...   (prints the number of files read, so nothing is optimised
   away) */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    static char head[4096];
    char tail[128];
    long sum = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (read(fd, head, sizeof head) > 0 && fstat(fd, &st) == 0 && st.st_size >= 128 &&
            pread(fd, tail, sizeof tail, st.st_size - 128) == 128)
            sum += head[0] + tail[0];
        close(fd);
    }
    printf("%d %ld\n", argc - 1, sum);
    return 0;
}
