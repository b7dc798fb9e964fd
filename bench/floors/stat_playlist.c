/* Floor of the playlist rows: read an extended M3U playlist line by line and stat every song.
   Usage: floor_stat_playlist PLAYLIST   (prints the number of regular files found) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    FILE *f = fopen(argv[1], "r");
    if (!f)
        return 1;
    char *line = NULL;
    size_t capacity = 0;
    ssize_t n;
    long found = 0;
    while ((n = getline(&line, &capacity, f)) > 0) {
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = 0;
        if (n == 0 || line[0] == '#')
            continue;
        struct stat st;
        if (stat(line, &st) == 0 && S_ISREG(st.st_mode))
            ++found;
    }
    free(line);
    fclose(f);
    printf("%ld\n", found);
    return 0;
}
