int Lang_Size(const char* text);

int g_MediaImages = 0;

int Media_ImageSize(const char* name) { return Lang_Size(name) + g_MediaImages; }
