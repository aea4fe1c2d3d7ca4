# The demo tune's builder, to check the shipped examples/demo.pt3 against it.
target_link_libraries(test_render PRIVATE examples)
