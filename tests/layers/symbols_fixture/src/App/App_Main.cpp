int Base_Length(const char* text);
int Media_ImageSize(const char* name);

int g_AppFrame = 0;

int App_Run(int frames) {
  g_AppFrame += frames;
  return Media_ImageSize("title") + Base_Length("x");
}
