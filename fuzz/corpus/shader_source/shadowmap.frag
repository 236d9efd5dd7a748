// Depth only: the shadow map needs no colour.
void main() {
}
