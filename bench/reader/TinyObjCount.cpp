// tinyobjloader's counting program: reads one OBJ file and prints its counts, so that the
// reader benchmark can time the whole process beside velmora-inspect.
#include <tiny_obj_loader.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    auto* attrib = new tinyobj::attrib_t;
    auto* shapes = new std::vector<tinyobj::shape_t>;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    if (!tinyobj::LoadObj(attrib, shapes, &materials, &warn, &err, argv[1], nullptr,
                          /*triangulate*/ false, /*default_vcols_fallback*/ false))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], err.c_str());
        return 1;
    }
    size_t faces = 0;
    for (const tinyobj::shape_t& s : *shapes)
    {
        faces += s.mesh.num_face_vertices.size();
    }
    std::printf("{\"positions\":%zu,\"normals\":%zu,\"texcoords\":%zu,\"faces\":%zu}\n",
                attrib->vertices.size() / 3, attrib->normals.size() / 3,
                attrib->texcoords.size() / 2, faces);
    // Not freed, as a program that exits next would not.
    return 0;
}
