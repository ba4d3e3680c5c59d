/* The example of vestrel(3), compiled as C and as C++ against the installed
 * header and object module. */
#include <stdio.h>
#include <stdlib.h>
#include <vestrel.h>

int main(void)
{
    int keys[] = {1, 0, 2};
    bst_record *t = init_bst(3);
    if (t == NULL)
        return 1;
    insert_array(t, 3, keys);
    printf("height %d, IPL %d\n", get_bst_height(t), get_bst_ipl(t));
    draw_bst(t, 1, "%d", "5mm", "5mm", stdout);

    srand(1);             /* a random tree of the same three keys */
    gen_random_bst(t);
    printf("height %d\n", get_bst_height(t));
    destroy_bst(t);
    return 0;
}
