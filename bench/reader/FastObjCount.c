/* fast_obj's counting program: reads one OBJ file with fast_obj and prints its counts,
 * so that the reader benchmark can time the whole process beside velmora-inspect. */
#define FAST_OBJ_IMPLEMENTATION
#include "../shared/peers/fast_obj/fast_obj.h"

#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    fastObjMesh* mesh = fast_obj_read(argv[1]);
    if (!mesh)
    {
        fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    printf("{\"positions\":%u,\"normals\":%u,\"texcoords\":%u,\"faces\":%u,\"indices\":%u}\n",
           mesh->position_count - 1, mesh->normal_count - 1, mesh->texcoord_count - 1,
           mesh->face_count, mesh->index_count);
    /* Not freed, as a program that exits next would not. */
    return 0;
}
